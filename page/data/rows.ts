// The records the page reads from the backend, in one place: jobs with their events and files,
// workers with their accounts, built-in agents and the user's profile. Shapes only; the rules
// on them live beside (jobStatus.ts, workerStatus.ts). Each record is the row type generated
// from the migrations, with the columns that hold JSON or a closed set of texts narrowed to what
// the page reads in them; a column renamed or dropped in a migration fails the type check here.
import type { Tables } from '../../backend/supabase/database.types';

/** A generated row with some of its own columns given a narrower type (no other names). */
type Narrowed<
  Row,
  Columns extends { [Name in keyof Columns]: Name extends keyof Row ? unknown : never },
> = Omit<Row, keyof Columns> & Columns;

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

export type Job = Narrowed<
  Tables<'jobs'>,
  {
    options: JobOptions;
    status: JobStatus;
    metadata: { rerun_of?: string; [key: string]: unknown };
  }
>;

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

export type JobEvent = Narrowed<
  Tables<'job_events'>,
  {
    /** One of `JobEventKind`, or another kind shown by its raw name. */
    kind: JobEventKind | (string & {});
    payload: JobEventPayload | null;
  }
>;

export type JobArtifactKind = 'input' | 'output';

export type JobArtifact = Narrowed<Tables<'job_artifacts'>, { kind: JobArtifactKind }>;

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

export type Worker = Narrowed<
  Tables<'workers'>,
  {
    status: WorkerStatus | (string & {});
    capabilities: WorkerCapabilities | null;
    engine_status: Record<string, EngineStatus | undefined> | null;
  }
>;

export type WorkerAccount = Tables<'worker_accounts'>;

/** Texts given per language by the backend. */
export type LocalizedTexts = Record<string, string | undefined>;

export type BuiltinAgent = Narrowed<
  Tables<'builtin_agents'>,
  { name: LocalizedTexts; summary: LocalizedTexts }
>;

/** The signed-in user's profile. */
export type Profile = Tables<'profiles'>;
