// The two status groups the views test. A job's status as stored is plain text; unknown values
// are kept and shown raw, and a draft is in neither group.
import type { JobStatus } from './rows';

export const ACTIVE_STATUSES: readonly JobStatus[] = ['queued', 'claimed', 'running'];
export const FINISHED_STATUSES: readonly JobStatus[] = ['succeeded', 'failed', 'cancelled'];

export function isActiveStatus(status: string): boolean {
  return (ACTIVE_STATUSES as readonly string[]).includes(status);
}

export function isFinishedStatus(status: string): boolean {
  return (FINISHED_STATUSES as readonly string[]).includes(status);
}
