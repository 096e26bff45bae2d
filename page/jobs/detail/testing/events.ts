// Builders of event and job rows for the detail view's tests.
import { jobRow } from '../../../testing/rows';
import type { Job, JobEvent, JobEventPayload } from '../../../data/rows';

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

// The job the detail tests look at: fixed id, title and time, so texts and events line up.
export function job(overrides: Partial<Job> = {}): Job {
  return jobRow({
    id: 'job-1',
    title: 'Bracket',
    instructions: 'Make a bracket',
    created_at: '2025-03-01T10:00:00Z',
    ...overrides,
  });
}
