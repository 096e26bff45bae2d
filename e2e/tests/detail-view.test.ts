// The job detail view in Chromium against a real local backend: following a job live, its
// actions, downloading all outputs, viewing a Markdown output, the tab limit and a missing job.
import { execFileSync } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { navigate, useHub } from '../support/hub.ts';

const hub = useHub({ signedInTab: { path: '/jobs', context: { acceptDownloads: true } } });
let workerSide: DetailHub;

const text = (s: string) => new TextEncoder().encode(s);

beforeAll(() => {
  workerSide = new DetailHub(hub.backend);
});

async function openJob(jobId: string) {
  await navigate(hub.page, `/jobs/${jobId}`);
  await hub.page.waitForSelector(`.ys-job-detail[data-job-id="${jobId}"], .ys-job-not-found`);
  await toastsGone();
}

/** Toasts sit over the header's action buttons; wait until they have closed. */
async function toastsGone() {
  await hub.page.waitForSelector('.ys-toast', { state: 'detached', timeout: 15_000 });
}

const rows = () => hub.page.locator('.ys-timeline-row');
const status = () => hub.page.locator('.ys-page-header .ys-status-pill').getAttribute('class');

describe('job detail', () => {
  it('follows a job live from queued to succeeded', async () => {
    const job = await workerSide.createJob(hub.seeded.admin.id, { status: 'queued' });
    await openJob(job.id);
    await hub.page.waitForSelector('.ys-waiting-bar');
    await expect(hub.page.locator('#job-tab-timeline').getAttribute('aria-selected')).resolves.toBe(
      'true',
    );

    await workerSide.setStatus(job.id, 'running');
    await hub.page.waitForSelector('.ys-status--running');
    await hub.page.locator('.ys-timeline-row').first().waitFor();
    await expect(hub.page.locator('.ys-waiting-bar').count()).resolves.toBe(0);
    await hub.page.waitForSelector('.ys-live-pill');

    await workerSide.event(job.id, 'tool_call', 'Read drawing.dxf', {
      tool_call_id: 't1',
      tool_kind: 'read',
      input: { path: 'drawing.dxf' },
    });
    const call = hub.page.locator('.ys-timeline-row[data-kind="tool_call"]');
    await call.waitFor();
    await expect(call.getAttribute('data-tone')).resolves.toBe('warning');
    await expect(hub.page.locator('.ys-timeline-tool__spinner').count()).resolves.toBe(1);
    const before = await rows().count();

    await workerSide.event(job.id, 'tool_result', null, { tool_call_id: 't1', output: 'ok' });
    await hub.page.waitForSelector('.ys-timeline-row[data-kind="tool_call"][data-tone="success"]');
    await expect(rows().count()).resolves.toBe(before);
    await expect(hub.page.locator('.ys-timeline-node--pulse').count()).resolves.toBe(1);

    await workerSide.event(job.id, 'log', null, { code: 'effort_set', effort: 'high' });
    await hub.page.locator('.ys-timeline-row', { hasText: 'Thinking effort: High' }).waitFor();
    await expect(hub.page.locator('.ys-timeline [aria-live="polite"]').textContent()).resolves.toBe(
      'Thinking effort: High',
    );

    await workerSide.setStatus(job.id, 'succeeded', {
      result_summary: 'All **dimensions** checked.',
    });
    await hub.page.waitForSelector('.ys-status--succeeded');
    // Finished with a result: the result tab is shown, and the timeline is no longer live.
    await hub.page.waitForSelector('#job-reply');
    await expect(hub.page.locator('#job-reply strong').textContent()).resolves.toBe('dimensions');
    await hub.page.click('#job-tab-timeline');
    await expect(hub.page.locator('.ys-timeline-node--pulse').count()).resolves.toBe(0);
    await expect(hub.page.locator('.ys-live-pill').count()).resolves.toBe(0);
  });

  it('asks before cancelling; going back leaves the job running', async () => {
    const job = await workerSide.createJob(hub.seeded.admin.id, { status: 'running' });
    await openJob(job.id);
    await hub.page.click('#job-cancel-btn');
    await hub.page.click('.ys-confirm-cancel');
    await hub.page.waitForSelector('.ys-confirm-cancel', { state: 'detached' });
    await expect((await workerSide.job(job.id))?.status).toBe('running');
    await expect(status()).resolves.toContain('ys-status--running');

    await hub.page.click('#job-cancel-btn');
    await hub.page.click('.ys-confirm-ok');
    await hub.page.waitForSelector('.ys-status--cancelled');
    await hub.page.getByText('Job cancelled').waitFor();
    await expect((await workerSide.job(job.id))?.status).toBe('cancelled');
    await expect(hub.page.locator('#job-cancel-btn').count()).resolves.toBe(0);
  });

  it('runs a finished job again and lands on the copy with its inputs', async () => {
    const job = await workerSide.createJob(hub.seeded.admin.id, {
      status: 'failed',
      error: 'boom',
    });
    await workerSide.file(job.id, 'input', 'part.dxf', text('0\nEOF\n'));
    await openJob(job.id);
    await hub.page.click('#job-rerun-btn');
    await hub.page.waitForURL((url) => url.pathname !== `/jobs/${job.id}`);
    const copyId = new URL(hub.page.url()).pathname.split('/').pop()!;
    await hub.page.waitForSelector(`.ys-job-detail[data-job-id="${copyId}"]`);
    await hub.page.getByText('A copy of this job was queued').waitFor();
    await hub.page.locator('#job-inputs .ys-artifact-row__name', { hasText: 'part.dxf' }).waitFor();
    const copy = await workerSide.job(copyId);
    expect(copy?.status).toBe('queued');
    expect(copy?.metadata).toEqual({ rerun_of: job.id });
    expect((await workerSide.artifacts(copyId)).map((a) => a.name)).toEqual(['part.dxf']);
  });

  it('deletes a draft after confirmation and returns to the job list', async () => {
    const job = await workerSide.createJob(hub.seeded.admin.id);
    await openJob(job.id);
    await hub.page.click('#job-delete-draft-btn');
    await hub.page.click('.ys-confirm-ok');
    await hub.page.waitForURL((url) => url.pathname === '/jobs');
    await hub.page.getByText('Draft deleted').waitFor();
    expect(await workerSide.job(job.id)).toBeNull();
  });

  it('downloads all outputs as one ZIP with unique entry paths', async () => {
    const job = await workerSide.createJob(hub.seeded.admin.id, {
      status: 'succeeded',
      title: 'Plate',
    });
    await workerSide.file(job.id, 'output', 'report.md', text('# one'), 'text/markdown');
    await workerSide.file(job.id, 'output', 'out/report.md', text('# two'), 'text/markdown');
    await workerSide.file(job.id, 'output', '../report.md', text('# three'), 'text/markdown');
    await workerSide.file(job.id, 'output', 'model.step', text('ISO-10303-21;'), 'model/step');
    await openJob(job.id);
    const [download] = await Promise.all([
      hub.page.waitForEvent('download'),
      hub.page.click('#download-all-outputs'),
    ]);
    expect(download.suggestedFilename()).toBe('Plate outputs.zip');
    // The button let go of the focus while it was busy; it has it back.
    await expect
      .poll(() => hub.page.evaluate(() => document.activeElement?.id))
      .toBe('download-all-outputs');
    const dir = await mkdtemp(path.join(os.tmpdir(), 'corvane-detail-zip-'));
    try {
      const file = path.join(dir, 'bundle.zip');
      await download.saveAs(file);
      const listing = execFileSync('zipinfo', ['-1', file], { encoding: 'utf8' });
      expect(listing.trim().split('\n')).toEqual([
        'report.md',
        'out/report.md',
        'report (2).md',
        'model.step',
      ]);
      expect(execFileSync('unzip', ['-p', file, 'report (2).md'], { encoding: 'utf8' })).toBe(
        '# three',
      );
    } finally {
      await rm(dir, { recursive: true, force: true });
    }
  });

  it('views a Markdown output in a tab and keeps at most six tabs', async () => {
    const job = await workerSide.createJob(hub.seeded.admin.id, { status: 'succeeded' });
    const ids: string[] = [];
    for (let i = 1; i <= 7; i += 1) {
      ids.push(
        await workerSide.file(job.id, 'output', `doc${i}.md`, text(`# Heading ${i}\n\ntext`)),
      );
    }
    await openJob(job.id);
    await hub.page.click(`#view-${ids[0]}`);
    await hub.page.locator(`#viewer-${ids[0]} h1`, { hasText: 'Heading 1' }).waitFor();
    await expect(
      hub.page.locator(`#job-tab-view-${ids[0]}`).getAttribute('aria-selected'),
    ).resolves.toBe('true');
    for (const id of ids.slice(1)) await hub.page.click(`#view-${id}`);
    await hub.page.locator(`#viewer-${ids[6]} h1`, { hasText: 'Heading 7' }).waitFor();
    await expect(hub.page.locator(`#job-tab-view-${ids[0]}`).count()).resolves.toBe(0);
    await expect(hub.page.locator('[id^="job-tab-view-"]').count()).resolves.toBe(6);

    // Closing the selected tab falls back to the result tab of this finished job.
    await hub.page.click(`#job-tab-close-view-${ids[6]}`);
    await expect(hub.page.locator('#job-tab-result').getAttribute('aria-selected')).resolves.toBe(
      'true',
    );
    await expect(hub.page.locator('[id^="job-tab-view-"]').count()).resolves.toBe(5);
  });

  it('shows a job that does not exist as not found', async () => {
    await openJob(crypto.randomUUID());
    await hub.page.getByText('Job not found or access denied').waitFor();
    await hub.page.click('#job-back-btn');
    await hub.page.waitForURL((url) => url.pathname === '/jobs');
  });
});
