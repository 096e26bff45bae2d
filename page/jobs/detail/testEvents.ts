// Builders of event and job rows for the detail view's tests.
import type { Job, JobEvent, JobEventPayload } from '../types';

let nextId = 1;

export function event(
  kind: string,
  message: string | null = null,
  payload: JobEventPayload | null = null,
  id: number = nextId++,
): JobEvent {
  return {
    id,
    job_id: 'job-1',
    kind,
    message,
    payload,
    created_at: '2025-03-01T10:00:00Z',
  };
}

export function job(overrides: Partial<Job> = {}): Job {
  return {
    id: 'job-1',
    owner_id: 'user-1',
    title: 'Bracket',
    instructions: 'Make a bracket',
    engine: null,
    target_worker_id: null,
    builtin_agent: null,
    options: {},
    priority: 0,
    status: 'queued',
    worker_id: null,
    created_at: '2025-03-01T10:00:00Z',
    started_at: null,
    finished_at: null,
    result_summary: null,
    error: null,
    metadata: {},
    ...overrides,
  };
}
