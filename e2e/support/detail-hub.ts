// Plays the worker's side of a job against the local backend with the service-role key: jobs
// for a user, status changes, events and output files, written as a worker would write them.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import type {
  Database,
  Json,
  Tables,
  TablesInsert,
  TablesUpdate,
} from '../../backend/supabase/database.types.ts';

export type HubJob = Pick<Tables<'jobs'>, 'id' | 'title' | 'status'>;

class NoSocket {
  constructor() {
    throw new Error('the hub does not use realtime');
  }
}

export class DetailHub {
  readonly client: SupabaseClient<Database>;

  constructor(backend: { url: string; serviceRoleKey: string }) {
    this.client = createClient<Database>(backend.url, backend.serviceRoleKey, {
      auth: { persistSession: false, autoRefreshToken: false },
      // The hub only writes; it never opens a realtime socket (Node 20 has no WebSocket).
      realtime: { transport: NoSocket as never },
    });
  }

  private static check<T>(result: { data: T | null; error: unknown }): T {
    if (result.error) throw result.error;
    return result.data as T;
  }

  async createJob(ownerId: string, fields: Partial<TablesInsert<'jobs'>> = {}): Promise<HubJob> {
    return DetailHub.check(
      await this.client
        .from('jobs')
        .insert({ owner_id: ownerId, title: 'Bracket review', instructions: '# Task', ...fields })
        .select('*')
        .single(),
    ) as HubJob;
  }

  async setStatus(jobId: string, status: string, extra: TablesUpdate<'jobs'> = {}) {
    const now = new Date().toISOString();
    const times: TablesUpdate<'jobs'> = {};
    if (status === 'running') times.started_at = now;
    if (['succeeded', 'failed', 'cancelled'].includes(status)) times.finished_at = now;
    DetailHub.check(
      await this.client
        .from('jobs')
        .update({ status, ...times, ...extra })
        .eq('id', jobId)
        .select('id'),
    );
    await this.event(jobId, 'status', status);
  }

  async event(jobId: string, kind: string, message: string | null, payload?: Json) {
    DetailHub.check(
      await this.client
        .from('job_events')
        .insert({ job_id: jobId, kind, message, payload: payload ?? null })
        .select('id'),
    );
  }

  async events(jobId: string, rows: { kind: string; message: string | null; payload?: Json }[]) {
    DetailHub.check(
      await this.client
        .from('job_events')
        .insert(rows.map((row) => ({ job_id: jobId, payload: null, ...row })))
        .select('id'),
    );
  }

  /** Uploads a file and records it as an artifact of the job; returns the artifact id. */
  async file(
    jobId: string,
    kind: 'input' | 'output',
    name: string,
    bytes: Uint8Array,
    mimeType = 'application/octet-stream',
  ): Promise<string> {
    const storagePath = `${jobId}/${kind}/${crypto.randomUUID()}-${name.replace(/[^\w.-]+/g, '_')}`;
    DetailHub.check(
      await this.client.storage
        .from('job-artifacts')
        .upload(storagePath, bytes, { contentType: mimeType }),
    );
    const row = DetailHub.check(
      await this.client
        .from('job_artifacts')
        .insert({
          job_id: jobId,
          kind,
          name,
          storage_path: storagePath,
          mime_type: mimeType,
          size_bytes: bytes.length,
        })
        .select('id')
        .single(),
    ) as { id: string };
    return row.id;
  }

  async job(jobId: string): Promise<Tables<'jobs'> | null> {
    return DetailHub.check(
      await this.client.from('jobs').select('*').eq('id', jobId).maybeSingle(),
    );
  }

  async artifacts(jobId: string): Promise<Tables<'job_artifacts'>[]> {
    return DetailHub.check(
      await this.client.from('job_artifacts').select('*').eq('job_id', jobId).order('created_at'),
    );
  }
}
