// The PDF export of a Markdown report in the real shell, through the real print operation: a
// test build of the shell prints straight to a PDF file instead of asking in the print dialog
// (nobody answers a dialog on the test display). The page is in its dark theme; the PDF must
// hold only the document, dark on white on A4. The page hears `beforeprint` and `afterprint`
// once each, and `afterprint` only once the print operation has finished and the file is written.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readPdfPages, SAMPLE_REPORT } from '../support/pdf-check.ts';
import { repoRoot } from '../support/paths.ts';
import { buildSignedShell } from '../support/signed-shell.ts';
import { makeShellHome, waitForBridge } from '../support/shell-bridge.ts';
import { ShellSession } from '../support/webdriver.ts';
import { bundlePageScript } from '../support/page-script.ts';

/** The page's print flow and print rendering, with the print styles, run in the shell's page. */
async function bundlePrintFlow(): Promise<string> {
  const viewers = path.join(repoRoot, 'page', 'viewers');
  return bundlePageScript(
    [
      "import { createElement } from 'react';",
      "import { flushSync } from 'react-dom';",
      "import { createRoot } from 'react-dom/client';",
      "import { exportDocumentPdf } from './print/exportDocumentPdf.ts';",
      "import { PrintRendering } from './print/PrintRendering.tsx';",
      "import printStyles from './print/print.css';",
      "const style = document.createElement('style');",
      'style.textContent = printStyles;',
      'document.head.appendChild(style);',
      'window.__printFlow = (text) => {',
      '  const log = (window.__printLog = []);',
      "  for (const event of ['beforeprint', 'afterprint']) window.addEventListener(event, () =>",
      "    log.push({ event, at: Date.now(), rendering: !!document.getElementById('ys-print-root') }));",
      "  const host = document.createElement('div');",
      '  document.body.appendChild(host);',
      '  const root = createRoot(host);',
      '  return exportDocumentPdf(',
      '    () => flushSync(() => root.render(createElement(PrintRendering, { text }))),',
      "    () => { root.render(null); log.push({ event: 'ended', at: Date.now() }); },",
      '  );',
      '};',
    ],
    viewers,
    { css: 'text' },
  );
}

let shell: ShellSession;
let dir: string;
let pdf: string;

beforeAll(async () => {
  const binary = buildSignedShell();
  dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-print-shell-'));
  pdf = path.join(dir, 'report.pdf');
  const home = makeShellHome('corvane-print-home-');
  shell = await ShellSession.start({
    binary,
    env: { ...home.env, CORVANE_TEST_PRINT_FILE: pdf },
  });
  await waitForBridge(shell);
  await shell.execute("localStorage.setItem('corvane-theme', JSON.stringify('dark'));");
  // The old document still answers until the reload replaces it: wait for a new one.
  await shell.execute('window.__beforeReload = true; location.reload();');
  await shell.waitFor<boolean>('return window.__beforeReload !== true;');
  await waitForBridge(shell);
  await shell.execute(await bundlePrintFlow());
}, 1_800_000);

afterAll(async () => {
  await shell?.stop();
  if (dir) rmSync(dir, { recursive: true, force: true });
});

describe('PDF export in the shell', () => {
  it('prints only the document, dark on white on A4, and ends once, when the file is written', async () => {
    expect(await shell.execute('return document.documentElement.dataset.mantineColorScheme;')).toBe(
      'dark',
    );
    // The app's frame (the sign-in screen without a backend) is on screen.
    await shell.waitFor('return document.body.innerText.trim().length > 0', 30_000);
    const frameTexts = (await shell.execute<string>('return document.body.innerText;'))
      .split('\n')
      .map((line) => line.trim())
      .filter((line) => line.length > 3);
    expect(frameTexts.length).toBeGreaterThan(0);

    const started = Date.now();
    expect(
      await shell.executeAsync(
        `const [text, done] = arguments;
         window.__printFlow(text).then(done, (e) => done('failed: ' + e));`,
        SAMPLE_REPORT,
      ),
    ).toBe('dialog');
    await shell.waitFor(
      "return (window.__printLog || []).some((entry) => entry.event === 'ended');",
      60_000,
    );
    const log = await shell.execute<Array<{ event: string; at: number; rendering?: boolean }>>(
      'return window.__printLog;',
    );
    // Printing started and ended once each, as in a browser: the engine's own events beside the
    // shell's would end the flow on whichever came first, possibly before the file is written.
    expect(log.map((entry) => entry.event)).toEqual(['beforeprint', 'afterprint', 'ended']);
    const [, afterprint, ended] = log;
    // The rendering was still there when printing ended, and the file was complete by then: it
    // was last written before the flow ended.
    expect(afterprint!.rendering).toBe(true);
    expect(existsSync(pdf)).toBe(true);
    expect(statSync(pdf).mtimeMs).toBeGreaterThanOrEqual(started);
    expect(Math.floor(statSync(pdf).mtimeMs)).toBeLessThanOrEqual(ended!.at);
    expect(await shell.execute('return document.getElementById("ys-print-root");')).toBeNull();

    const text = execFileSync('pdftotext', ['-layout', pdf, '-'], { encoding: 'utf8' });
    expect(text).toContain('Findings of the review');
    expect(text).toContain('The bracket holds under the rated load.');
    expect(text).toContain('max_stress = 182 MPa');
    for (const frameText of frameTexts) expect(text).not.toContain(frameText);
    const info = execFileSync('pdfinfo', [pdf], { encoding: 'utf8' });
    expect(info).toMatch(/Page size:\s+59[45](\.\d+)? x 84[12](\.\d+)? pts \(A4\)/);
    const [page] = readPdfPages(pdf, dir);
    expect(page!.whiteShare).toBeGreaterThan(0.9);
    expect(page!.darkest).toBeLessThan(80);
  }, 120_000);
});
