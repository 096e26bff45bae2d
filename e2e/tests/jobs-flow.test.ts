// Jobs and workers in Chromium against a real local backend and the demo worker: submitting
// custom, built-in-agent and draft jobs, following them live on the dashboard and the list,
// cancelling, isolation between users, unsupported files, logged-out engines and heartbeats.
import { type SupabaseClient } from '@supabase/supabase-js';
import type { Page } from 'playwright-core';
import { afterAll, describe, expect, it } from 'vitest';
import type { RunningWorker } from '../../worker/src/worker.ts';
import { plateDrawing } from '../../worker/src/drawings.ts';
import { runDemoWorker } from '../support/jobs-worker.ts';
import { navigate, restClient, signIn, signUpMember, useHub } from '../support/hub.ts';

let service: SupabaseClient;
let worker: RunningWorker | undefined;

const hub = useHub({
  signedInTab: { path: '/' },
  startTimeoutMs: 300_000,
  prepare: async ({ backend }) => {
    service = restClient(backend);
    // The seeded demo row stays offline until the real worker starts.
    await service.from('workers').update({ last_heartbeat_at: null }).eq('id', 'demo-worker');
  },
});

const STEP_MS = 700;

afterAll(async () => {
  await worker?.stop();
});

/** Navigates inside the page (no reload), as a menu click does. */
async function go(target: Page, to: string, ready: string) {
  await navigate(target, to);
  await target.waitForSelector(ready);
}

/** Records every status class a job row shows, from now on, without reloading. */
async function watchRow(target: Page, jobId: string) {
  await target.evaluate((id) => {
    const seen: string[] = [];
    (window as unknown as { __seen: Record<string, string[]> }).__seen ??= {};
    (window as unknown as { __seen: Record<string, string[]> }).__seen[id] = seen;
    const note = () => {
      const pill = document.querySelector(`#job-row-${id} .ys-status-pill`);
      const status = pill?.className.match(/ys-status--(\w+)/)?.[1];
      if (status && seen[seen.length - 1] !== status) seen.push(status);
    };
    note();
    new MutationObserver(note).observe(document.body, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ['class'],
    });
  }, jobId);
}

const seenStatuses = (target: Page, jobId: string) =>
  target.evaluate(
    (id) => (window as unknown as { __seen: Record<string, string[]> }).__seen[id],
    jobId,
  );

async function newJobId(target: Page): Promise<string> {
  await target.waitForURL(/\/jobs\/[0-9a-f-]{36}$/);
  return target.url().split('/').pop()!;
}

async function jobStatus(id: string): Promise<string> {
  const { data } = await service.from('jobs').select('status').eq('id', id).single();
  return (data as { status: string }).status;
}

async function waitForStatus(id: string, status: string, ms = 60_000) {
  const until = Date.now() + ms;
  while ((await jobStatus(id)) !== status) {
    if (Date.now() > until) throw new Error(`job ${id} never reached ${status}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

const dxf = plateDrawing(120, 80);

describe('jobs against the demo worker', () => {
  it('submits a custom task and follows it queued → claimed → running → succeeded live on the list', async () => {
    await go(hub.page, '/jobs/new?agent=custom', '#agent-tile-custom');
    await hub.page.fill('#new-job-title', '  Summarise the quarter  ');
    await hub.page.fill('#new-job-instructions', '# Goal\n- list the **numbers**');
    await hub.page.click('#new-job-submit-btn');
    const id = await newJobId(hub.page);

    await go(hub.page, '/jobs', `#job-row-${id}`);
    await watchRow(hub.page, id);
    expect(await hub.page.locator(`#job-row-${id}`).textContent()).toContain(
      'Summarise the quarter',
    );
    expect(await hub.page.locator(`#job-row-${id} .ys-job-table__sub`).textContent()).toBe(
      'Goal list the numbers',
    );
    worker = await runDemoWorker(hub.backend, STEP_MS);
    await hub.page.waitForSelector(`#job-row-${id} .ys-status--succeeded`, { timeout: 60_000 });
    expect(await seenStatuses(hub.page, id)).toEqual(['queued', 'claimed', 'running', 'succeeded']);
  });

  it('names unsupported files and submits a built-in-agent job listed under the files’ own names', async () => {
    await go(hub.page, '/jobs/new?agent=doc-summary', '#agent-tile-doc-summary');
    await hub.page.setInputFiles('#new-job-dropzone input[type=file]', [
      { name: '报告.pdf', mimeType: 'application/pdf', buffer: Buffer.from('%PDF-1.4\n') },
      { name: 'drawing.dxf', mimeType: 'image/vnd.dxf', buffer: Buffer.from(dxf) },
      { name: 'notes.md', mimeType: 'text/markdown', buffer: Buffer.from('# notes') },
    ]);
    expect(await hub.page.locator('#new-job-error').textContent()).toContain(
      'Ignored unsupported files: drawing.dxf',
    );
    const listed = await hub.page.locator('.ys-file-list__name').allTextContents();
    expect(listed).toEqual(['报告.pdf', 'notes.md']);
    expect(await hub.page.getAttribute('#new-job-title', 'placeholder')).toBe(
      'Document summary · 报告.pdf',
    );
    await hub.page.click('#new-job-submit-btn');
    const id = await newJobId(hub.page);

    const { data: job } = await service.from('jobs').select('*').eq('id', id).single();
    expect(job).toMatchObject({
      title: 'Document summary · 报告.pdf',
      builtin_agent: 'doc-summary',
      instructions: '',
      options: { locale: 'en' },
    });
    const { data: inputs } = await service
      .from('job_artifacts')
      .select('name, storage_path, mime_type, size_bytes')
      .eq('job_id', id)
      .order('created_at');
    expect(inputs!.map((row) => row.name)).toEqual(['报告.pdf', 'notes.md']);
    expect(inputs![0]!.storage_path).toMatch(new RegExp(`^${id}/input/[0-9a-f-]{36}-file\\.pdf$`));
    expect(inputs![0]).toMatchObject({ mime_type: 'application/pdf', size_bytes: 9 });

    await go(hub.page, '/', '#kpi-succeeded');
    await hub.page.waitForSelector(`#job-row-${id} .ys-status--succeeded`, { timeout: 60_000 });
    expect(await hub.page.locator('#kpi-succeeded .ys-kpi__value').textContent()).toBe('2');
  });

  it('saves a draft that stands at the top of the list at once', async () => {
    await go(hub.page, '/jobs', '#jobs-card');
    await go(hub.page, '/jobs/new?agent=custom', '#agent-tile-custom');
    await hub.page.fill('#new-job-title', 'Draft idea');
    await hub.page.fill('#new-job-instructions', 'later');
    await hub.page.click('#new-job-draft-btn');
    const id = await newJobId(hub.page);
    await go(hub.page, '/jobs', `#job-row-${id}`);
    const firstRow = await hub.page.locator('.ys-job-table tbody tr').first().getAttribute('id');
    expect(firstRow).toBe(`job-row-${id}`);
    expect(await hub.page.locator(`#job-row-${id} .ys-status--draft`).count()).toBe(1);
    expect(await hub.page.locator('#jobs-filter-draft').count()).toBe(1);
  });

  it('cancels a running job and the list and counters follow', async () => {
    // A slower worker, so the run is still going when the cancel arrives.
    await worker?.stop();
    worker = await runDemoWorker(hub.backend, 3000);
    await go(hub.page, '/jobs/new?agent=talvor', '#agent-tile-talvor');
    await hub.page.setInputFiles('#new-job-dropzone input[type=file]', [
      { name: 'plate.dxf', mimeType: 'image/vnd.dxf', buffer: Buffer.from(dxf) },
    ]);
    await hub.page.click('#new-job-submit-btn');
    const id = await newJobId(hub.page);
    await waitForStatus(id, 'running');
    await hub.page.waitForSelector('#job-cancel-btn:not([disabled])');
    // The header keeps moving while events stream in, so the click is dispatched directly.
    await hub.page.locator('#job-cancel-btn').dispatchEvent('click');
    await hub.page.click('.ys-confirm-ok');
    await hub.page.waitForSelector('.ys-page-header .ys-status--cancelled');

    await go(hub.page, '/jobs', `#job-row-${id} .ys-status--cancelled`);
    expect(await hub.page.locator('label[for="jobs-filter-cancelled"]').textContent()).toBe(
      'Cancelled (1)',
    );
    await go(hub.page, '/', '#kpi-active');
    expect(await hub.page.locator('#kpi-active .ys-kpi__value').textContent()).toBe('0');
    // The worker stopped the run: no outputs were recorded for the cancelled job.
    await new Promise((resolve) => setTimeout(resolve, 6000));
    const { data: outputs } = await service
      .from('job_artifacts')
      .select('id')
      .eq('job_id', id)
      .eq('kind', 'output');
    expect(outputs).toEqual([]);
  });

  it("never shows one user's jobs to another, live or loaded", async () => {
    const { email, password } = await signUpMember(hub.backend, hub.seeded.invitationCodes[0]!, {
      email: 'second@example.test',
    });
    const other = await hub.browser.newContext();
    await other.addInitScript(() => localStorage.setItem('corvane-locale', 'en'));
    const second = await other.newPage();
    const frames: string[] = [];
    second.on('websocket', (socket) =>
      socket.on('framereceived', (f) => frames.push(String(f.payload))),
    );
    await second.goto(hub.server.url + '/jobs');
    await signIn(second, email, password);
    await second.waitForSelector('#jobs-empty');

    await go(hub.page, '/jobs', '#jobs-card');
    const { data: job } = await service
      .from('jobs')
      .insert({ owner_id: hub.seeded.admin.id, title: 'Private to the admin', instructions: 'x' })
      .select('id')
      .single();
    await hub.page.waitForSelector(`#job-row-${job!.id}`);
    await new Promise((resolve) => setTimeout(resolve, 1500));
    expect(await second.locator('.ys-job-table tbody tr').count()).toBe(0);
    expect(frames.some((frame) => frame.includes(job!.id))).toBe(false);
    expect(frames.some((frame) => frame.includes('corvane:user:'))).toBe(true);
    await other.close();
  });

  it('disables sending for a worker whose engines are all logged out', async () => {
    await service.from('workers').insert({
      id: 'logged-out',
      name: 'Logged-out box',
      status: 'idle',
      last_heartbeat_at: new Date().toISOString(),
      engines: ['codex'],
      engine_status: { codex: { subscription: { kind: 'none' } } },
      capabilities: { builtin_agents: ['talvor'] },
    });
    await go(hub.page, '/jobs/new?agent=talvor', '#agent-tile-talvor');
    await hub.page.setInputFiles('#new-job-dropzone input[type=file]', [
      { name: 'plate.dxf', mimeType: 'image/vnd.dxf', buffer: Buffer.from(dxf) },
    ]);
    await hub.page.waitForSelector('#new-job-submit-btn:not([disabled])');
    await hub.page.click('#new-job-worker');
    await hub.page
      .getByRole('option', { name: /^Logged-out box · Idle · no engine logged in$/ })
      .click();
    await hub.page.waitForSelector('#new-job-no-engine');
    expect(await hub.page.isDisabled('#new-job-submit-btn')).toBe(true);
    expect(await hub.page.isDisabled('#new-job-draft-btn')).toBe(true);
    await hub.page.click('#new-job-worker');
    await hub.page.getByRole('option', { name: 'Any available worker' }).click();
    await hub.page.waitForSelector('#new-job-submit-btn:not([disabled])');
    expect(await hub.page.locator('#new-job-no-engine').count()).toBe(0);
  });
});

describe('workers view', () => {
  it('turns a worker offline 90 s after its last heartbeat, by the page clock', async () => {
    const heartbeat = Date.parse('2026-01-01T10:00:00Z');
    await service.from('workers').insert({
      id: 'quiet',
      name: 'Quiet worker',
      status: 'idle',
      last_heartbeat_at: new Date(heartbeat).toISOString(),
      engines: [],
    });
    const clocked = await hub.browser.newContext({
      storageState: await hub.context.storageState(),
    });
    await clocked.addInitScript(() => localStorage.setItem('corvane-locale', 'en'));
    const view = await clocked.newPage();
    // The page's "now" is held still while its timers keep running.
    await view.clock.setFixedTime(heartbeat + 89_000);
    await view.goto(hub.server.url + '/workers');
    await view.waitForSelector('#worker-card-quiet[data-status="idle"]');
    await view.clock.setFixedTime(heartbeat + 91_000);
    await view.waitForSelector('#worker-card-quiet[data-status="offline"]', { timeout: 15_000 });
    // Offline sorts last.
    const cards = await view.locator('.ys-worker-card').evaluateAll((els) => els.map((e) => e.id));
    expect(cards[cards.length - 1]).toBe('worker-card-quiet');
    await clocked.close();
  });
});
