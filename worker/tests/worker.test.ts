import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { TablesInsert } from '../../backend/supabase/database.types.ts';
import { provisionWorkerAccount } from '../src/account.ts';
import { plateDrawing } from '../src/drawings.ts';
import { startWorker, type RunningWorker } from '../src/worker.ts';
import { localBackend } from './backend.ts';

async function waitFor<T>(read: () => Promise<T>, done: (value: T) => boolean, ms = 30_000) {
  const until = Date.now() + ms;
  for (;;) {
    const value = await read();
    if (done(value)) return value;
    if (Date.now() > until) throw new Error(`timed out; last value ${JSON.stringify(value)}`);
    await new Promise((resolve) => setTimeout(resolve, 150));
  }
}

async function submit(
  client: SupabaseClient,
  fields: TablesInsert<'jobs'>,
  files: [string, string][] = [],
) {
  const { data: job, error } = await client.from('jobs').insert(fields).select('*').single();
  if (error) throw error;
  for (const [name, text] of files) {
    const path = `${job.id}/input/${crypto.randomUUID()}-${name}`;
    const upload = await client.storage.from('job-artifacts').upload(path, new Blob([text]));
    if (upload.error) throw upload.error;
    const row = await client.from('job_artifacts').insert({
      job_id: job.id,
      kind: 'input',
      name,
      storage_path: path,
      size_bytes: text.length,
    });
    if (row.error) throw row.error;
  }
  const submitted = await client.rpc('submit_job', { p_job_id: job.id });
  if (submitted.error) throw submitted.error;
  return job.id as string;
}

async function jobRow(client: SupabaseClient, id: string) {
  const { data } = await client.from('jobs').select('*').eq('id', id).single();
  return data;
}

describe('the demo worker against the local backend', () => {
  let hub: Awaited<ReturnType<typeof localBackend>>;
  let admin: SupabaseClient;
  let worker: RunningWorker;

  beforeAll(async () => {
    hub = await localBackend();
    admin = await hub.admin();
    const credentials = await provisionWorkerAccount(
      hub.backend.url,
      hub.backend.serviceRoleKey,
      'demo-worker',
    );
    worker = await startWorker({
      url: hub.backend.url,
      anonKey: hub.backend.anonKey,
      ...credentials,
      workerId: 'demo-worker',
      name: 'Demo worker',
      stepMs: 60,
      pollMs: 100,
      log: () => {},
    });
  });
  afterAll(async () => {
    await worker?.stop();
    await hub?.stop();
  });

  it('registers with its engines and the seeded agents, idle with a fresh heartbeat', async () => {
    const { data } = await admin.from('workers').select('*').eq('id', 'demo-worker').single();
    expect(data.status).toBe('idle');
    expect(Date.now() - Date.parse(data.last_heartbeat_at)).toBeLessThan(30_000);
    expect(data.capabilities.builtin_agents).toContain('talvor');
    expect(data.engine_status.codex.subscription.kind).toBe('none');
  });

  it('runs a drawing job to success with a report, a DXF and a STEP file', async () => {
    const id = await submit(
      admin,
      { title: 'Plate', builtin_agent: 'talvor', options: { locale: 'en', effort: 'high' } },
      [['plate.dxf', plateDrawing(120, 80)]],
    );
    const job = await waitFor(
      () => jobRow(admin, id),
      (row) => row?.status === 'succeeded',
    );
    expect(job.result_summary).toContain('report.md');
    expect(job.worker_id).toBe('demo-worker');

    const { data: outputs } = await admin
      .from('job_artifacts')
      .select('name, storage_path')
      .eq('job_id', id)
      .eq('kind', 'output');
    const names = outputs!.map((row) => row.name).sort();
    expect(names).toEqual(['models/plate.step', 'plate-review.dxf', 'report.md']);
    const step = outputs!.find((row) => row.name.endsWith('.step'))!;
    const bytes = await admin.storage.from('job-artifacts').download(step.storage_path);
    expect(await bytes.data!.text()).toMatch(/^ISO-10303-21;[\s\S]*MANIFOLD_SOLID_BREP/);

    const { data: events } = await admin
      .from('job_events')
      .select('kind, message, payload')
      .eq('job_id', id)
      .order('id');
    const kinds = new Set(events!.map((e) => e.kind));
    for (const kind of [
      'status',
      'progress',
      'agent_thought',
      'agent_message',
      'tool_call',
      'tool_result',
      'plan',
    ]) {
      expect(kinds).toContain(kind);
    }
    // The timeline shows a plan by its message: the steps themselves, not a bare label.
    const plan = events!.find((e) => e.kind === 'plan')!;
    expect(plan.message).toBe(
      '[x] Read the input files\n[>] Analyse the content\n[ ] Write the outputs and the report',
    );
    const codes = events!.map((e) => e.payload?.code).filter(Boolean);
    expect(codes).toEqual(
      expect.arrayContaining(['inputs_downloaded', 'drawings_found', 'outputs_uploaded']),
    );
    const statuses = events!.filter((e) => e.kind === 'status').map((e) => e.message);
    expect(statuses.slice(-3)).toEqual(['claimed', 'running', 'succeeded']);
    const { data: row } = await admin
      .from('workers')
      .select('status, current_job_id')
      .eq('id', 'demo-worker')
      .single();
    expect(row).toEqual({ status: 'idle', current_job_id: null });
  });

  it('fails a drawing job without drawings, with the code the page knows', async () => {
    const id = await submit(admin, { title: 'Nothing', builtin_agent: 'talvor' }, [
      ['notes.md', '# hi'],
    ]);
    const job = await waitFor(
      () => jobRow(admin, id),
      (row) => row?.status === 'failed',
    );
    expect(job.error).toMatch(/No DXF drawings/);
    const { data: errors } = await admin
      .from('job_events')
      .select('payload')
      .eq('job_id', id)
      .eq('kind', 'error');
    expect(errors).toEqual([{ payload: { code: 'no_dxf_inputs' } }]);
  });

  it('stops running a job that is cancelled and takes the next one', async () => {
    // A long task: the worker is still stepping when the cancel arrives.
    const id = await submit(admin, {
      title: 'Long',
      instructions: 'x'.repeat(10),
      engine: 'claude-code',
    });
    await waitFor(
      () => jobRow(admin, id),
      (row) => row?.status === 'running',
    );
    const cancelled = await admin.rpc('cancel_job', { p_job_id: id });
    expect(cancelled.error).toBeNull();
    const next = await submit(admin, { title: 'After', instructions: 'go' });
    await waitFor(
      () => jobRow(admin, next),
      (row) => row?.status === 'succeeded',
    );
    expect((await jobRow(admin, id))!.status).toBe('cancelled');
    const { data: outputs } = await admin
      .from('job_artifacts')
      .select('id')
      .eq('job_id', id)
      .eq('kind', 'output');
    expect(outputs).toEqual([]);
  });
});
