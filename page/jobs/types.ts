// The three job records as the page reads them, the job statuses and their groups.

export const JOB_STATUSES = [
  'draft',
  'queued',
  'claimed',
  'running',
  'succeeded',
  'failed',
  'cancelled',
] as const;

export type JobStatus = (typeof JOB_STATUSES)[number];

export const ACTIVE_STATUSES: readonly JobStatus[] = ['queued', 'claimed', 'running'];
export const FINISHED_STATUSES: readonly JobStatus[] = ['succeeded', 'failed', 'cancelled'];

export type StatusGroup = 'active' | 'finished' | 'none';

/** A job's status as stored is plain text; unknown values are kept and shown raw. */
export function isActiveStatus(status: string): boolean {
  return (ACTIVE_STATUSES as readonly string[]).includes(status);
}

export function isFinishedStatus(status: string): boolean {
  return (FINISHED_STATUSES as readonly string[]).includes(status);
}

export function statusGroup(status: string): StatusGroup {
  if (isActiveStatus(status)) return 'active';
  if (isFinishedStatus(status)) return 'finished';
  return 'none';
}

export type JobPriority = -1 | 0 | 1;

/** Options the page writes on a job: the thinking effort and, for built-in agents, the report language. */
export interface JobOptions {
  effort?: string;
  locale?: 'zh-CN' | 'en';
  [key: string]: unknown;
}

export interface Job {
  id: string;
  owner_id: string;
  title: string;
  instructions: string;
  engine: string | null;
  target_worker_id: string | null;
  builtin_agent: string | null;
  options: JobOptions;
  priority: number;
  status: JobStatus;
  worker_id: string | null;
  created_at: string;
  started_at: string | null;
  finished_at: string | null;
  result_summary: string | null;
  error: string | null;
  metadata: { rerun_of?: string; [key: string]: unknown };
}

export type JobEventKind =
  | 'status'
  | 'log'
  | 'agent_message'
  | 'agent_thought'
  | 'tool_call'
  | 'tool_result'
  | 'progress'
  | 'plan'
  | 'error';

/**
 * Structured details of an event, as written by a worker: every field is optional and may hold
 * any JSON value, so readers check the type of what they use. Fields the page reads: `code`,
 * `outcome`, `tool`, `effort`, `tool_call_id`, `status`, `input`, `output`, `tool_kind`.
 */
export type JobEventPayload = Record<string, unknown>;

export interface JobEvent {
  id: number;
  job_id: string;
  /** One of `JobEventKind`, or another kind shown by its raw name. */
  kind: JobEventKind | (string & {});
  message: string | null;
  payload: JobEventPayload | null;
  created_at: string;
}

export type JobArtifactKind = 'input' | 'output';

export interface JobArtifact {
  id: string;
  job_id: string;
  kind: JobArtifactKind;
  name: string;
  storage_path: string;
  mime_type: string | null;
  size_bytes: number | null;
  created_at: string;
}

/** The storage bucket that holds every job file. */
export const JOB_ARTIFACTS_BUCKET = 'job-artifacts';
