// The PDF export of a Markdown report in Chromium, in the page's dark theme: the print rendering
// stands alone under the body while printing, prints as dark text on white A4 pages without
// the app's frame, and is removed when printing ends.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { navigate, useHub } from '../support/hub.ts';
import { readPdfPages, SAMPLE_REPORT } from '../support/pdf-check.ts';

const hub = useHub({ signedInTab: { path: '/jobs' } });
let dir: string;

beforeAll(async () => {
  dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-print-'));
  await hub.context.addInitScript(() => {
    localStorage.setItem('corvane-theme', JSON.stringify('dark'));
    // Headless Chromium has no print dialog: the test prints the page itself while it "shows".
    const counted = window as unknown as { printCalls: number };
    counted.printCalls = 0;
    window.print = () => void (counted.printCalls += 1);
  });
  await hub.page.reload();
  await hub.page.waitForSelector('#side-menu');
});

afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('PDF export', () => {
  it('prints only the document, dark on white on A4, and removes the rendering afterwards', async () => {
    const side = new DetailHub(hub.backend);
    const job = await side.createJob(hub.seeded.admin.id, {
      status: 'succeeded',
      title: 'Frame title that must not print',
    });
    const id = await side.file(
      job.id,
      'output',
      'report.md',
      new TextEncoder().encode(SAMPLE_REPORT),
    );
    await navigate(hub.page, `/jobs/${job.id}`);
    await hub.page.click(`#view-${id}`);
    await hub.page.locator(`#viewer-${id} h1`, { hasText: 'Findings' }).waitFor();
    await expect(
      hub.page.evaluate(() => document.documentElement.getAttribute('data-mantine-color-scheme')),
    ).resolves.toBe('dark');

    await hub.page.click(`#viewer-${id}-pdf`);
    await hub.page.waitForFunction(() => (window as unknown as { printCalls: number }).printCalls);
    const placement = await hub.page.evaluate(() => {
      const root = document.getElementById('ys-print-root');
      return {
        underBody: root?.parentElement === document.body,
        className: root?.className,
        hiddenOnScreen: root ? getComputedStyle(root).display === 'none' : false,
      };
    });
    expect(placement).toEqual({ underBody: true, className: 'ys-print-doc', hiddenOnScreen: true });

    const file = path.join(dir, 'report.pdf');
    writeFileSync(file, await hub.page.pdf({ preferCSSPageSize: true, printBackground: true }));
    const text = execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' });
    expect(text).toContain('Findings of the review');
    expect(text).toContain('The bracket holds under the rated load.');
    expect(text).toContain('max_stress = 182 MPa');
    for (const frameText of ['Frame title that must not print', 'Export PDF', 'report.md']) {
      expect(text).not.toContain(frameText);
    }
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    expect(info).toMatch(/Page size:\s+59[45]\.\d+ x 841\.\d+ pts \(A4\)/);
    const [page] = readPdfPages(file, dir);
    expect(page!.whiteShare).toBeGreaterThan(0.9);
    expect(page!.darkest).toBeLessThan(80);

    await hub.page.evaluate(() => window.dispatchEvent(new Event('afterprint')));
    await hub.page.waitForSelector('#ys-print-root', { state: 'detached' });
  });
});
