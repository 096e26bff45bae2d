// Every view, in both themes and both languages, run through axe's WCAG 2.1 A and AA rules:
// no serious or critical violation anywhere. One backend, one seed and one browser serve the
// whole walk; each theme and language gets a context of its own, so every screen is drawn as
// it first appears to a user who chose them.
import axe from 'axe-core';
import type { BrowserContext, Page } from 'playwright-core';
import { expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { navigate, restClient, signIn, useHub, type Hub } from '../support/hub.ts';

const THEMES = ['dark', 'light'] as const;
const LOCALES = ['en', 'zh-CN'] as const;

interface Seeded {
  runningJob: string;
  report: string;
}
const seeded = {} as Seeded;

/** Jobs in every status, a running job with a full timeline and outputs, workers in every state. */
async function seedViews(hub: Hub): Promise<void> {
  const jobs = new DetailHub(hub.backend);
  const owner = hub.seeded.admin.id;
  for (const status of ['draft', 'queued', 'claimed', 'succeeded', 'failed', 'cancelled']) {
    await jobs.createJob(owner, {
      status,
      title: `A ${status} job`,
      builtin_agent: status === 'succeeded' ? 'talvor' : null,
      error: status === 'failed' ? 'The drawing has no EOF' : null,
    });
  }
  const running = await jobs.createJob(owner, {
    title: 'Review the mounting bracket',
    engine: 'claude-code',
    worker_id: 'demo-worker',
  });
  seeded.runningJob = running.id;
  await jobs.setStatus(running.id, 'claimed');
  await jobs.setStatus(running.id, 'running');
  await jobs.events(running.id, [
    { kind: 'progress', message: 'Reading the inputs' },
    { kind: 'plan', message: '1. Read the drawing\n2. Check the layers' },
    { kind: 'agent_thought', message: 'The title block should carry a revision.' },
    { kind: 'agent_message', message: 'Found **three** layers.' },
    { kind: 'tool_call', message: 'read_file', payload: { tool_call_id: 't1', input: 'a.dxf' } },
    { kind: 'tool_result', message: null, payload: { tool_call_id: 't1', output: 'ok' } },
    { kind: 'tool_call', message: 'run', payload: { tool_call_id: 't2', tool_kind: 'shell' } },
    {
      kind: 'tool_result',
      message: null,
      payload: { tool_call_id: 't2', status: 'failed', output: 'exit 1' },
    },
    { kind: 'log', message: 'worker log line' },
    { kind: 'error', message: 'A dimension is missing' },
  ]);
  await jobs.file(running.id, 'input', 'bracket.dxf', new TextEncoder().encode('0\nEOF\n'));
  seeded.report = await jobs.file(
    running.id,
    'output',
    'report.md',
    new TextEncoder().encode('# Report\n\nThree layers, one **missing** dimension.\n'),
  );
  await jobs.file(running.id, 'output', 'notes.txt', new TextEncoder().encode('notes'));

  const now = new Date().toISOString();
  const service = restClient(hub.backend);
  const workers = await service.from('workers').insert([
    {
      id: 'busy-worker',
      name: 'Busy worker',
      status: 'busy',
      last_heartbeat_at: now,
      current_job_id: running.id,
      engines: ['codex', 'claude-code'],
      engine_status: {
        codex: { subscription: { kind: 'none', label: '' }, limits: [], checked_at: now },
        'claude-code': {
          subscription: { kind: 'max', label: 'Max' },
          limits: [
            { id: 'five_hour', used_percent: 85, resets_at: now },
            { id: 'weekly', used_percent: 130, resets_at: null },
          ],
          checked_at: now,
        },
      },
    },
    // A bulk insert sends every row the union of the columns: no row may leave one out.
    {
      id: 'draining-worker',
      name: 'Draining worker',
      status: 'draining',
      last_heartbeat_at: now,
      current_job_id: null,
      engines: [],
      engine_status: null,
    },
    {
      id: 'gone-worker',
      name: 'Gone worker',
      status: 'idle',
      last_heartbeat_at: null,
      current_job_id: null,
      engines: [],
      engine_status: null,
    },
  ]);
  if (workers.error) throw workers.error;
  const accounts = await service.from('worker_accounts').insert({
    worker_id: 'busy-worker',
    engine: 'claude-code',
    email: 'ops@example.test',
    organization: 'Ops',
  });
  if (accounts.error) throw accounts.error;

  // Invitations in every state beside the seed's active one.
  const past = new Date(Date.now() - 86_400_000).toISOString();
  const invitations = await service.from('invitations').insert([
    {
      code: 'USEDCDE22X',
      note: 'For the review team',
      uses: 1,
      expires_at: null,
      revoked_at: null,
    },
    { code: 'EXPRDCDE33', note: null, uses: 0, expires_at: past, revoked_at: null },
    { code: 'REVKDCDE44', note: null, uses: 0, expires_at: null, revoked_at: past },
  ]);
  if (invitations.error) throw invitations.error;
}

const hub = useHub({ invitations: 1, prepare: seedViews, startTimeoutMs: 300_000 });

interface View {
  name: string;
  path: string;
  /** Shown once the view has its data. */
  ready: string[];
  /** Brings the view into the state to check. */
  act?: (page: Page) => Promise<void>;
}

const views = (): View[] => [
  { name: 'dashboard', path: '/', ready: ['#dash-recent-jobs tbody tr'] },
  { name: 'jobs', path: '/jobs', ready: ['.ys-job-table tbody tr >> nth=6'] },
  { name: 'new job', path: '/jobs/new', ready: ['#agent-tile-talvor'] },
  {
    name: 'job detail',
    path: `/jobs/${seeded.runningJob}`,
    ready: ['#job-outputs .ys-artifact-row >> nth=1', '.ys-timeline-row >> nth=9'],
  },
  { name: 'workers', path: '/workers', ready: ['#worker-card-busy-worker'] },
  {
    name: 'job detail with the report open',
    path: `/jobs/${seeded.runningJob}`,
    ready: [`#view-${seeded.report}`],
    act: async (page) => {
      await page.click(`#view-${seeded.report}`);
      await page.locator('.ys-document-viewer h1').waitFor();
    },
  },
  { name: 'workers', path: '/workers', ready: ['#worker-card-busy-worker'] },
  { name: 'settings', path: '/settings', ready: ['#invite-list tbody tr >> nth=3'] },
  {
    name: 'settings without a display name',
    path: '/settings',
    ready: ['#settings-display-name-input'],
    act: (page) => page.fill('#settings-display-name-input', ''),
  },
];

interface Finding {
  where: string;
  rule: string;
  impact: string;
  nodes: string[];
}

/** Lets the views' entrance animations end, so colours are measured as they stay. */
async function settle(page: Page): Promise<void> {
  await page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((a) => Number.isFinite(a.effect?.getComputedTiming().endTime ?? Infinity))
        .map((a) => a.finished.catch(() => undefined)),
    ),
  );
}

async function audit(page: Page, where: string): Promise<Finding[]> {
  await settle(page);
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axe.source);
  const result = await page.evaluate(() =>
    (window as unknown as { axe: typeof axe }).axe.run(document, {
      runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
      resultTypes: ['violations'],
    }),
  );
  const findings = result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => ({
      where,
      rule: v.id,
      impact: v.impact ?? '',
      nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary ?? ''}`),
    }));
  const disabled = await disabledButtonFaults(page);
  if (disabled.length > 0) {
    findings.push({ where, rule: 'disabled-button', impact: 'serious', nodes: disabled });
  }
  return findings;
}

/** The colour readings axe uses for its contrast rule (present at run time, not in its types). */
interface AxeColours {
  getForegroundColor(node: Element): object | null;
  getBackgroundColor(node: Element, stack: Element[]): object | null;
  getContrast(background: object, foreground: object): number;
}

/**
 * axe leaves disabled controls out. Ours must still be legible (4.5:1, measured with axe's own
 * colour reading) and say why they are disabled: a description, or an empty required field of
 * their form.
 */
function disabledButtonFaults(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const a11y = (window as unknown as { axe: typeof axe }).axe;
    const colours = (a11y.commons as unknown as { color: AxeColours }).color;
    a11y.setup(document);
    try {
      const faults: string[] = [];
      const buttons = document.querySelectorAll<HTMLButtonElement>('button:disabled');
      for (const button of buttons) {
        if (button.dataset.loading !== undefined) continue;
        if (!button.checkVisibility({ visibilityProperty: true })) continue;
        const name = button.textContent?.trim();
        // An icon-only button has no text to read.
        if (!name) continue;
        const label = button.querySelector('.mantine-Button-label') ?? button;
        const fg = colours.getForegroundColor(label);
        const bg = colours.getBackgroundColor(label, []);
        const ratio = fg && bg ? colours.getContrast(bg, fg) : 0;
        if (ratio < 4.5) faults.push(`"${name}": label contrast ${ratio.toFixed(2)}`);
        const described = (button.getAttribute('aria-describedby') ?? '')
          .split(/\s+/)
          .map((id) => document.getElementById(id))
          .some((el) => el !== null && el.offsetParent !== null && el.textContent?.trim());
        const missing = [...(button.form?.elements ?? [])].some(
          (field) =>
            field instanceof HTMLInputElement &&
            (field.required || field.getAttribute('aria-required') === 'true') &&
            field.value === '',
        );
        if (!described && !missing) faults.push(`"${name}": nothing says why it is disabled`);
      }
      return faults;
    } finally {
      a11y.teardown();
    }
  });
}

async function openContext(theme: string, locale: string): Promise<BrowserContext> {
  const context = await hub.browser.newContext({
    viewport: { width: 1280, height: 800 },
    reducedMotion: 'reduce',
  });
  await context.addInitScript(
    (chosen) => {
      localStorage.setItem('corvane-theme', JSON.stringify(chosen.theme));
      localStorage.setItem('corvane-locale', chosen.locale);
    },
    { theme, locale },
  );
  return context;
}

it('has no serious or critical WCAG 2.1 AA violation in any view, theme or language', async () => {
  const findings: Finding[] = [];
  for (const theme of THEMES) {
    for (const locale of LOCALES) {
      const context = await openContext(theme, locale);
      try {
        const page = await context.newPage();
        await page.goto(hub.server.url + '/');
        await page.waitForSelector('#auth-submit-btn');
        await expect
          .poll(() => page.evaluate(() => document.documentElement.dataset.corvaneScheme))
          .toBe(theme);
        findings.push(...(await audit(page, `sign-in ${theme} ${locale}`)));
        await signIn(page, hub.seeded.admin.email, hub.seeded.admin.password);
        for (const view of views()) {
          await navigate(page, view.path);
          for (const ready of view.ready) await page.locator(ready).first().waitFor();
          await view.act?.(page);
          findings.push(...(await audit(page, `${view.name} ${theme} ${locale}`)));
        }
      } finally {
        await context.close();
      }
    }
  }
  const count = findings.reduce((sum, f) => sum + f.nodes.length, 0);
  const report = findings
    .map((f) => `${f.where} — ${f.rule} (${f.impact}):\n  ${f.nodes.join('\n  ')}`)
    .join('\n');
  expect(report, `${count} serious or critical violations`).toBe('');
}, 600_000);
