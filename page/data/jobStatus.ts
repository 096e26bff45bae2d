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

/**
 * How far along its life a status is: draft, then queued, claimed, running, then finished. A
 * job's status only moves forward (the backend's procedures are its only writers), so of two
 * states of one job the one further along is the newer. Unknown statuses have no place.
 */
function lifeStage(status: string): number | null {
  if (isFinishedStatus(status)) return 4;
  const index = ['draft', 'queued', 'claimed', 'running'].indexOf(status);
  return index === -1 ? null : index;
}

/** Whether a job in status `a` cannot have come after the same job in status `b`. */
export function isEarlierStatus(a: string, b: string): boolean {
  const stageA = lifeStage(a);
  const stageB = lifeStage(b);
  return stageA !== null && stageB !== null && stageA < stageB;
}
