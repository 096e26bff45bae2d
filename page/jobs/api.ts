// Every read and write the page makes on jobs, their events and their files. Each function takes
// the backend client; backend errors are passed on unchanged so the views can show their text.
import type { SupabaseClient } from '@supabase/supabase-js';
import type { QueryClient } from '@tanstack/react-query';
import { removeJob, upsertJob } from './cache';
import { queryKeys } from '../data/keys';
import { inputStoragePath } from './storageNames';
import { JOB_ARTIFACTS_BUCKET } from '../data/buckets';
import type { Job, JobArtifact, JobEvent, JobOptions } from '../data/rows';

export const JOB_LIST_LIMIT = 500;
export const EVENT_LIST_LIMIT = 2000;

function check<T>(result: { data: T | null; error: unknown }): T {
  if (result.error) throw result.error;
  return result.data as T;
}

/** A procedure returning one row may come back as the row or as a one-row list. */
function singleRow<T>(data: T | T[] | null): T {
  const row = Array.isArray(data) ? data[0] : data;
  if (!row) throw new Error('no row returned');
  return row;
}

export async function fetchJobs(client: SupabaseClient, userId: string): Promise<Job[]> {
  return check(
    await client
      .from('jobs')
      .select('*')
      .eq('owner_id', userId)
      .order('created_at', { ascending: false })
      .limit(JOB_LIST_LIMIT),
  ) as Job[];
}

export async function fetchJob(client: SupabaseClient, jobId: string): Promise<Job | null> {
  return (check(await client.from('jobs').select('*').eq('id', jobId).maybeSingle()) ??
    null) as Job | null;
}

export async function fetchJobArtifacts(
  client: SupabaseClient,
  jobId: string,
): Promise<JobArtifact[]> {
  return check(
    await client
      .from('job_artifacts')
      .select('*')
      .eq('job_id', jobId)
      .order('created_at', { ascending: true }),
  ) as JobArtifact[];
}

export async function fetchJobEvents(client: SupabaseClient, jobId: string): Promise<JobEvent[]> {
  return check(
    await client
      .from('job_events')
      .select('*')
      .eq('job_id', jobId)
      .order('id', { ascending: true })
      .limit(EVENT_LIST_LIMIT),
  ) as JobEvent[];
}

export interface CreateJobInput {
  title: string;
  instructions: string;
  engine: string | null;
  targetWorkerId: string | null;
  builtinAgent: string | null;
  options: JobOptions | null;
  priority: number;
  files: readonly File[];
  submit: boolean;
  onProgress?: (fileName: string) => void;
}

async function callJobProcedure(
  client: SupabaseClient,
  name: 'submit_job' | 'cancel_job',
  jobId: string,
): Promise<Job> {
  return singleRow(check(await client.rpc(name, { p_job_id: jobId })) as Job | Job[] | null);
}

export function submitJob(client: SupabaseClient, jobId: string): Promise<Job> {
  return callJobProcedure(client, 'submit_job', jobId);
}

export function cancelJob(client: SupabaseClient, jobId: string): Promise<Job> {
  return callJobProcedure(client, 'cancel_job', jobId);
}

async function insertInputArtifact(
  client: SupabaseClient,
  row: Omit<JobArtifact, 'id' | 'created_at' | 'kind'>,
): Promise<JobArtifact> {
  return check(
    await client
      .from('job_artifacts')
      .insert({ ...row, kind: 'input' })
      .select('*')
      .single(),
  ) as JobArtifact;
}

/**
 * Inserts the job, uploads and records each file, then submits it unless a draft was asked for.
 * When an upload step fails the draft (with the files so far) is put into the lists first.
 */
export async function createJob(
  client: SupabaseClient,
  queryClient: QueryClient,
  input: CreateJobInput,
): Promise<Job> {
  const draft = check(
    await client
      .from('jobs')
      .insert({
        title: input.title.trim(),
        instructions: input.builtinAgent ? '' : input.instructions,
        engine: input.engine,
        target_worker_id: input.targetWorkerId,
        builtin_agent: input.builtinAgent ?? null,
        options: input.options ?? {},
        priority: input.priority,
      })
      .select('*')
      .single(),
  ) as Job;

  try {
    for (const file of input.files) {
      input.onProgress?.(file.name);
      const storagePath = inputStoragePath(draft.id, file.name);
      check(
        await client.storage.from(JOB_ARTIFACTS_BUCKET).upload(storagePath, file, {
          contentType: file.type || 'application/octet-stream',
          upsert: false,
        }),
      );
      await insertInputArtifact(client, {
        job_id: draft.id,
        name: file.name,
        storage_path: storagePath,
        mime_type: file.type || null,
        size_bytes: file.size,
      });
    }
  } catch (error) {
    upsertJob(queryClient, draft);
    throw error;
  }

  if (!input.submit) return draft;
  return submitJob(client, draft.id);
}

/** Copies a job and its input files (inside storage) into a new job and submits it. */
export async function rerunJob(client: SupabaseClient, job: Job): Promise<Job> {
  const copy = check(
    await client
      .from('jobs')
      .insert({
        title: job.title,
        instructions: job.instructions,
        engine: job.engine,
        target_worker_id: job.target_worker_id,
        builtin_agent: job.builtin_agent,
        options: job.options ?? {},
        priority: job.priority,
        metadata: { rerun_of: job.id },
      })
      .select('*')
      .single(),
  ) as Job;

  const inputs = check(
    await client
      .from('job_artifacts')
      .select('*')
      .eq('job_id', job.id)
      .eq('kind', 'input')
      .order('created_at', { ascending: true }),
  ) as JobArtifact[];

  for (const input of inputs) {
    const storagePath = inputStoragePath(copy.id, input.name);
    check(await client.storage.from(JOB_ARTIFACTS_BUCKET).copy(input.storage_path, storagePath));
    await insertInputArtifact(client, {
      job_id: copy.id,
      name: input.name,
      storage_path: storagePath,
      mime_type: input.mime_type,
      size_bytes: input.size_bytes,
    });
  }

  return submitJob(client, copy.id);
}

/**
 * Removes a draft's stored files (best effort) and then the draft itself. A delete that
 * removes no row (already gone, or refused by the backend) is reported, never taken as success.
 */
export async function deleteDraft(client: SupabaseClient, job: Job): Promise<Job> {
  try {
    const { data } = await client.from('job_artifacts').select('storage_path').eq('job_id', job.id);
    const paths = (data ?? []).map((row: { storage_path: string }) => row.storage_path);
    if (paths.length > 0) await client.storage.from(JOB_ARTIFACTS_BUCKET).remove(paths);
  } catch {
    // The files are only clutter in the bucket; the draft row is what the user wants gone.
  }
  const deleted = check(await client.from('jobs').delete().eq('id', job.id).select('id')) as {
    id: string;
  }[];
  if (deleted.length === 0) throw new Error('the draft could not be deleted');
  return job;
}

/** The cache work done when each mutation succeeds. */
export const onMutationSuccess = {
  create(queryClient: QueryClient, job: Job) {
    upsertJob(queryClient, job);
    void queryClient.invalidateQueries({ queryKey: queryKeys.jobArtifacts(job.id) });
  },
  upsert(queryClient: QueryClient, job: Job) {
    upsertJob(queryClient, job);
  },
  remove(queryClient: QueryClient, job: Job) {
    removeJob(queryClient, job.id, job.owner_id);
  },
};
