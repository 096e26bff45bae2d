// The worker loop: register, heartbeat, claim a job it may run, run the demo agent on it with
// a live event stream, upload its outputs and finish it — or stop when the job is cancelled.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import ws from 'ws';
import type { Database, Tables, TablesUpdate } from '../../backend/supabase/database.types.ts';
import { JobCancelled, RunFailed, runAgent, type InputFile } from './agentRun.ts';
import { engineReport, registrationRow, type WorkerState } from './registration.ts';

type Client = SupabaseClient<Database>;

const BUCKET = 'job-artifacts';

export interface WorkerOptions {
  url: string;
  /** The backend's publishable key. */
  anonKey: string;
  email: string;
  password: string;
  workerId: string;
  name: string;
  /** Pause between the agent's steps, so a run can be watched (default 900 ms). */
  stepMs?: number;
  /** Pause between claim attempts while idle (default 1500 ms). */
  pollMs?: number;
  /** Heartbeat period (default 20 s; the hub counts a worker offline after 90 s). */
  heartbeatMs?: number;
  log?: (line: string) => void;
}

export interface RunningWorker {
  /** Resolves when the loop has stopped and the row says offline. */
  stop(): Promise<void>;
  /** Ids of the jobs this worker finished, cancelled or failed, in order. */
  readonly handled: string[];
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

function check<T>(result: { data: T; error: unknown }): T {
  if (result.error) throw result.error;
  return result.data;
}

export async function startWorker(options: WorkerOptions): Promise<RunningWorker> {
  const log =
    options.log ?? ((line: string) => console.log(`[worker ${options.workerId}] ${line}`));
  const stepMs = options.stepMs ?? 900;
  const pollMs = options.pollMs ?? 1500;
  const heartbeatMs = options.heartbeatMs ?? 20_000;
  const client = createClient<Database>(options.url, options.anonKey, {
    auth: { persistSession: false, autoRefreshToken: true },
    realtime: { transport: ws as never },
  });
  const signIn = await client.auth.signInWithPassword({
    email: options.email,
    password: options.password,
  });
  if (signIn.error) throw signIn.error;

  const agents = check(await client.from('builtin_agents').select('id').eq('enabled', true)) ?? [];
  const agentIds = agents.map((agent) => agent.id);
  let usedPercent = 12;
  check(
    await client
      .from('workers')
      .upsert(registrationRow(options.workerId, options.name, agentIds, new Date(), usedPercent)),
  );
  log(`registered, can run: ${agentIds.join(', ') || 'custom tasks only'}`);

  let stopping = false;
  const handled: string[] = [];

  const report = async (fields: TablesUpdate<'workers'>) => {
    const { error } = await client
      .from('workers')
      .update({ ...fields, last_heartbeat_at: new Date().toISOString() })
      .eq('id', options.workerId);
    if (error) log(`could not update the worker row: ${error.message}`);
  };
  const setState = (status: WorkerState, currentJobId: string | null) =>
    report({ status, current_job_id: currentJobId });

  const heartbeat = setInterval(() => void report({}), heartbeatMs);

  const loop = (async () => {
    while (!stopping) {
      let job: Tables<'jobs'> | null = null;
      try {
        job = check(await client.rpc('claim_job'))?.[0] ?? null;
      } catch (error) {
        log(`claim failed: ${(error as Error).message}`);
      }
      if (!job) {
        await sleep(pollMs);
        continue;
      }
      log(`claimed ${job.id} (${job.title})`);
      await setState('busy', job.id);
      await runClaimed(client, job, stepMs, log);
      handled.push(job.id);
      usedPercent = Math.min(100, usedPercent + 3);
      // Fresh usage figures with the return to idle, as a real worker reports after a run.
      await report({
        ...engineReport(new Date(), usedPercent),
        status: 'idle',
        current_job_id: null,
      });
    }
  })();

  return {
    handled,
    async stop() {
      stopping = true;
      clearInterval(heartbeat);
      await loop;
      await setState('offline', null);
      await client.auth.signOut();
      client.realtime.disconnect();
    },
  };
}

async function jobStatus(client: Client, jobId: string): Promise<string | null> {
  const { data } = await client.from('jobs').select('status').eq('id', jobId).maybeSingle();
  return data?.status ?? null;
}

async function runClaimed(
  client: Client,
  job: Tables<'jobs'>,
  stepMs: number,
  log: (line: string) => void,
): Promise<void> {
  const ensureRunning = async () => {
    const status = await jobStatus(client, job.id);
    if (status !== 'running' && status !== 'claimed') throw new JobCancelled();
  };
  try {
    // A real worker prepares a workspace between claiming and starting the engine.
    await sleep(stepMs);
    check(await client.rpc('start_job', { p_job_id: job.id }));
    const inputs = await downloadInputs(client, job.id);
    const result = await runAgent(job, inputs, {
      async event(kind, message, payload) {
        const { error } = await client
          .from('job_events')
          .insert({ job_id: job.id, kind, message, payload: payload ?? null });
        // Events are refused once the job has left claimed/running: treat that as a stop.
        if (error) await ensureRunning();
        if (error) throw error;
      },
      async step() {
        await sleep(stepMs);
        await ensureRunning();
      },
    });
    const uploaded: string[] = [];
    for (const output of result.outputs) {
      await ensureRunning();
      const path = `${job.id}/output/${output.name}`;
      check(
        await client.storage
          .from(BUCKET)
          .upload(path, output.bytes, { contentType: output.mimeType, upsert: true }),
      );
      check(
        await client.from('job_artifacts').insert({
          job_id: job.id,
          kind: 'output',
          name: output.name,
          storage_path: path,
          mime_type: output.mimeType,
          size_bytes: output.bytes.length,
        }),
      );
      uploaded.push(output.name);
    }
    await client.from('job_events').insert({
      job_id: job.id,
      kind: 'progress',
      message: `Uploaded ${uploaded.length} output file(s)`,
      payload: { code: 'outputs_uploaded', count: uploaded.length },
    });
    check(
      await client.rpc('finish_job', {
        p_job_id: job.id,
        p_status: 'succeeded',
        p_result_summary: result.summary,
      }),
    );
    log(`finished ${job.id}`);
  } catch (error) {
    if (error instanceof JobCancelled || (await jobStatus(client, job.id)) === 'cancelled') {
      log(`stopped ${job.id}: the job was cancelled`);
      return;
    }
    const message = error instanceof Error ? error.message : String(error);
    const code = error instanceof RunFailed ? error.code : undefined;
    log(`failed ${job.id}: ${message}`);
    await client
      .from('job_events')
      .insert({ job_id: job.id, kind: 'error', message, payload: code ? { code } : null });
    await client.rpc('finish_job', { p_job_id: job.id, p_status: 'failed', p_error: message });
  }
}

async function downloadInputs(client: Client, jobId: string): Promise<InputFile[]> {
  const rows = check(
    await client
      .from('job_artifacts')
      .select('name, storage_path')
      .eq('job_id', jobId)
      .eq('kind', 'input')
      .order('created_at'),
  );
  const files: InputFile[] = [];
  for (const row of rows ?? []) {
    const blob = check(await client.storage.from(BUCKET).download(row.storage_path));
    files.push({ name: row.name, bytes: new Uint8Array(await blob!.arrayBuffer()) });
  }
  return files;
}
