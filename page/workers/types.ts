// Worker records as the page reads them. Every field is written by the worker program or an
// administrator; the page never writes them.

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

/** Worker accounts keyed by worker id, ":" and engine id. */
export type WorkerAccountMap = Record<string, WorkerAccount | undefined>;

export function workerAccountKey(workerId: string, engine: string): string {
  return `${workerId}:${engine}`;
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
