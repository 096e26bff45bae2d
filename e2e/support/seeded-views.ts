// The views every theme, language and window size is checked in, with data that fills each of
// their states: seeded once per backend, walked by the accessibility and layout checks in
// Chromium and in the shell.
import type { SeedResult } from '../../backend/local/src/seed.ts';
import { DetailHub } from './detail-hub.ts';
import { restClient, type Backend } from './hub.ts';

export interface SeededViews {
  runningJob: string;
  report: string;
}

/**
 * Jobs in every status, a running job with a full timeline and outputs, workers in every state
 * and invitations in every state, for the administrator of `seeded`.
 */
export async function seedViews(backend: Backend, seeded: SeedResult): Promise<SeededViews> {
  const jobs = new DetailHub(backend);
  const owner = seeded.admin.id;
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
  const report = await jobs.file(
    running.id,
    'output',
    'report.md',
    new TextEncoder().encode('# Report\n\nThree layers, one **missing** dimension.\n'),
  );
  await jobs.file(running.id, 'output', 'notes.txt', new TextEncoder().encode('notes'));

  const now = new Date().toISOString();
  const service = restClient(backend);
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
  return { runningJob: running.id, report };
}

export interface WalkView {
  name: string;
  path: string;
  /** Selectors and how many of each show that the view has its data. */
  ready: Array<[selector: string, count: number]>;
  /** Brings the view into the state to check: opens something and waits for it, or empties a field. */
  act?: { click: string; until: string } | { clear: string };
}

export const walkViews = (seeded: SeededViews): WalkView[] => [
  { name: 'dashboard', path: '/', ready: [['#dash-recent-jobs tbody tr', 1]] },
  { name: 'jobs', path: '/jobs', ready: [['.ys-job-table tbody tr', 7]] },
  { name: 'new job', path: '/jobs/new', ready: [['#agent-tile-talvor', 1]] },
  {
    name: 'job detail',
    path: `/jobs/${seeded.runningJob}`,
    ready: [
      ['#job-outputs .ys-artifact-row', 2],
      ['.ys-timeline-row', 10],
    ],
  },
  { name: 'workers', path: '/workers', ready: [['#worker-card-busy-worker', 1]] },
  {
    name: 'job detail with the report open',
    path: `/jobs/${seeded.runningJob}`,
    ready: [[`#view-${seeded.report}`, 1]],
    act: { click: `#view-${seeded.report}`, until: '.ys-document-viewer h1' },
  },
  { name: 'settings', path: '/settings', ready: [['#invite-list tbody tr', 4]] },
  {
    name: 'settings without a display name',
    path: '/settings',
    ready: [['#settings-display-name-input', 1]],
    act: { clear: '#settings-display-name-input' },
  },
];
