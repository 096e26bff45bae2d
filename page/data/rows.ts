// The records the page reads from the backend, in one place: jobs with their events and files,
// workers with their accounts, built-in agents and the user's profile. Shapes only; the rules
// on them live beside (jobStatus.ts, workerStatus.ts).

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

// Worker records. Every field is written by the worker program or an administrator; the page
// never writes them.

export const WORKER_STATUSES = ['busy', 'idle', 'draining', 'offline'] as const;
export type WorkerStatus = (typeof WORKER_STATUSES)[number];

export interface UsageLimit {
  id: string;
  label?: string;
  model?: string;
  used_percent: number;
  resets_at?: string | null;
}

export interface EngineSubscription {
  kind?: string;
  label?: string;
}

export interface EngineEffort {
  value: string;
  name?: string;
}

export interface EngineStatus {
  subscription?: EngineSubscription | null;
  limits?: UsageLimit[] | null;
  checked_at?: string | null;
  efforts?: EngineEffort[] | null;
  effort_default?: string | null;
}

export interface WorkerCapabilities {
  os?: unknown;
  arch?: unknown;
  builtin_agents?: unknown;
  [key: string]: unknown;
}

export interface Worker {
  id: string;
  name: string;
  status: WorkerStatus | (string & {});
  last_heartbeat_at: string | null;
  version: string | null;
  capabilities: WorkerCapabilities | null;
  engines: string[] | null;
  engine_status: Record<string, EngineStatus | undefined> | null;
  current_job_id: string | null;
}

export interface WorkerAccount {
  worker_id: string;
  engine: string;
  email: string | null;
  organization: string | null;
}

/** Texts given per language by the backend. */
export type LocalizedTexts = Record<string, string | undefined>;

export interface BuiltinAgent {
  id: string;
  name: LocalizedTexts | null;
  summary: LocalizedTexts | null;
  enabled: boolean;
  sort_order: number;
  input_extensions: string[] | null;
  efforts: string[] | null;
  default_effort: string | null;
}

/** The signed-in user's profile. */
export interface Profile {
  id: string;
  display_name: string | null;
  locale: string;
}
