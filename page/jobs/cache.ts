// Cache operations shared by the mutations and the live channel handlers. They only ever touch
// lists that are already loaded: a list that has not loaded yet gets the row with its first load.
import type { QueryClient } from '@tanstack/react-query';
import type { RowChange } from '../data/channels';
import { queryKeys } from '../data/keys';
import type { Job, JobArtifact, JobEvent } from '../data/rows';

export function upsertJob(queryClient: QueryClient, job: Job): void {
  queryClient.setQueryData(queryKeys.job(job.id), job);
  const listKey = queryKeys.jobs(job.owner_id);
  const list = queryClient.getQueryData<Job[]>(listKey);
  if (!list) return;
  const index = list.findIndex((row) => row.id === job.id);
  const next = index === -1 ? [job, ...list] : list.with(index, job);
  queryClient.setQueryData<Job[]>(listKey, next);
}

export function removeJob(queryClient: QueryClient, jobId: string, ownerId: string): void {
  queryClient.removeQueries({ queryKey: queryKeys.job(jobId), exact: true });
  const listKey = queryKeys.jobs(ownerId);
  const list = queryClient.getQueryData<Job[]>(listKey);
  if (!list || !list.some((row) => row.id === jobId)) return;
  queryClient.setQueryData<Job[]>(
    listKey,
    list.filter((row) => row.id !== jobId),
  );
}

function appendById<T extends { id: string | number }>(
  queryClient: QueryClient,
  key: readonly unknown[],
  row: T,
): void {
  const list = queryClient.getQueryData<T[]>(key);
  if (!list || list.some((existing) => String(existing.id) === String(row.id))) return;
  queryClient.setQueryData<T[]>(key, [...list, row]);
}

export function appendEvent(queryClient: QueryClient, event: JobEvent): void {
  appendById(queryClient, queryKeys.jobEvents(event.job_id), event);
}

export function appendArtifact(queryClient: QueryClient, artifact: JobArtifact): void {
  appendById(queryClient, queryKeys.jobArtifacts(artifact.job_id), artifact);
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
 * After the job channel was down: the job itself, its events and its files are fetched again,
 * since what was written meanwhile never arrives as a change.
 */
export function refetchJobDetail(queryClient: QueryClient, jobId: string): void {
  for (const queryKey of [
    queryKeys.job(jobId),
    queryKeys.jobEvents(jobId),
    queryKeys.jobArtifacts(jobId),
  ]) {
    void queryClient.invalidateQueries({ queryKey, exact: true });
  }
}

/** After the user channel was down: the user's job list is fetched again. */
export function refetchJobList(queryClient: QueryClient, userId: string): void {
  void queryClient.invalidateQueries({ queryKey: queryKeys.jobs(userId), exact: true });
}
