// Cache operations shared by the mutations and the live channel handlers. A change reaches a
// list that is loaded, and a list whose fetch is in flight through that fetch's result; a list
// never fetched gets the row with its first load, which starts after the change was committed.
import type { QueryClient } from '@tanstack/react-query';
import type { RowChange } from '../data/channels';
import { isEarlierStatus } from '../data/jobStatus';
import { queryKeys } from '../data/keys';
import { applyLiveChange, refetchAfterJoin } from '../data/liveQueries';
import type { Job, JobArtifact, JobEvent } from '../data/rows';

/**
 * The newer of two states of one job. A change can arrive after a fetch that already read a
 * later state (it was committed before the fetch read, and delivered after), so a state earlier
 * in the job's life never replaces a later one; at the same stage the incoming state wins.
 */
function newerState(current: Job, incoming: Job): Job {
  return isEarlierStatus(incoming.status, current.status) ? current : incoming;
}

function upsertInList(list: Job[], job: Job): Job[] {
  const index = list.findIndex((row) => row.id === job.id);
  if (index === -1) return [job, ...list];
  const kept = newerState(list[index]!, job);
  return kept === list[index] ? list : list.with(index, kept);
}

export function upsertJob(queryClient: QueryClient, job: Job): void {
  const jobKey = queryKeys.job(job.id);
  // The job's own query is filled even before its first fetch, so its view opens at once.
  if (queryClient.getQueryData(jobKey) == null) queryClient.setQueryData(jobKey, job);
  applyLiveChange<Job | null>(queryClient, jobKey, (current) =>
    current ? newerState(current, job) : job,
  );
  applyLiveChange<Job[]>(queryClient, queryKeys.jobs(job.owner_id), (list) =>
    upsertInList(list, job),
  );
}

/** The job as the cache knows it now: its own query's state, else its row in the list. */
export function knownJob(
  queryClient: QueryClient,
  job: Pick<Job, 'id' | 'owner_id'>,
): Job | undefined {
  return (
    queryClient.getQueryData<Job | null>(queryKeys.job(job.id)) ??
    queryClient.getQueryData<Job[]>(queryKeys.jobs(job.owner_id))?.find((row) => row.id === job.id)
  );
}

export function removeJob(queryClient: QueryClient, jobId: string, ownerId: string): void {
  queryClient.removeQueries({ queryKey: queryKeys.job(jobId), exact: true });
  applyLiveChange<Job[]>(queryClient, queryKeys.jobs(ownerId), (list) =>
    list.some((row) => row.id === jobId) ? list.filter((row) => row.id !== jobId) : list,
  );
}

function addById<T extends { id: string | number }>(list: T[], row: T): T[] {
  return list.some((existing) => String(existing.id) === String(row.id)) ? list : [...list, row];
}

export function appendEvent(queryClient: QueryClient, event: JobEvent): void {
  applyLiveChange<JobEvent[]>(queryClient, queryKeys.jobEvents(event.job_id), (list) =>
    addById(list, event),
  );
}

export function appendArtifact(queryClient: QueryClient, artifact: JobArtifact): void {
  applyLiveChange<JobArtifact[]>(queryClient, queryKeys.jobArtifacts(artifact.job_id), (list) =>
    addById(list, artifact),
  );
}

/** A change of the user's jobs from the user channel: deletes by the old row's id, else upsert. */
export function handleJobChange(queryClient: QueryClient, userId: string, change: RowChange): void {
  if (change.eventType === 'DELETE') {
    const id = (change.old as Partial<Job>).id;
    if (id) removeJob(queryClient, id, userId);
    return;
  }
  upsertJob(queryClient, change.new as unknown as Job);
}

/**
 * Once the job channel joined, the first time or again after a drop: the job itself, its events
 * and its files are fetched again, since what was written before the join never arrives as a
 * change.
 */
export function refetchJobDetail(queryClient: QueryClient, jobId: string): void {
  for (const queryKey of [
    queryKeys.job(jobId),
    queryKeys.jobEvents(jobId),
    queryKeys.jobArtifacts(jobId),
  ]) {
    refetchAfterJoin(queryClient, queryKey);
  }
}

/** Once the user channel joined, the first time or again after a drop: the job list again. */
export function refetchJobList(queryClient: QueryClient, userId: string): void {
  refetchAfterJoin(queryClient, queryKeys.jobs(userId));
}
