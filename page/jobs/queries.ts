// Query hooks for the job records. Per-id query options are built once per id and reused, so
// every view asking for the same job shares one definition. Every fetch keeps the live changes
// that arrive while it runs (see data/liveQueries.ts).
import { queryOptions, useQuery, useQueryClient } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { backend } from '../data/client';
import { keepingLiveChanges } from '../data/liveQueries';
import { userIdAtom } from '../data/session';
import type { Job } from '../data/rows';
import { fetchJob, fetchJobArtifacts, fetchJobEvents, fetchJobs } from './api';
import { queryKeys } from '../data/keys';

function memoisedById<T>(build: (id: string) => T): (id: string) => T {
  const built = new Map<string, T>();
  return (id) => {
    let options = built.get(id);
    if (options === undefined) {
      options = build(id);
      built.set(id, options);
    }
    return options;
  };
}

export const jobsQuery = memoisedById((userId: string) =>
  queryOptions({
    queryKey: queryKeys.jobs(userId),
    queryFn: keepingLiveChanges(() => fetchJobs(backend(), userId)),
  }),
);

export const jobQuery = memoisedById((jobId: string) =>
  queryOptions({
    queryKey: queryKeys.job(jobId),
    queryFn: keepingLiveChanges(() => fetchJob(backend(), jobId)),
  }),
);

export const jobArtifactsQuery = memoisedById((jobId: string) =>
  queryOptions({
    queryKey: queryKeys.jobArtifacts(jobId),
    queryFn: keepingLiveChanges(() => fetchJobArtifacts(backend(), jobId)),
  }),
);

export const jobEventsQuery = memoisedById((jobId: string) =>
  queryOptions({
    queryKey: queryKeys.jobEvents(jobId),
    queryFn: keepingLiveChanges(() => fetchJobEvents(backend(), jobId)),
  }),
);

/** The signed-in user's 500 newest jobs; idle while nobody is signed in. */
export function useJobs() {
  const userId = useAtomValue(userIdAtom);
  return useQuery({
    ...jobsQuery(userId ?? ''),
    enabled: userId !== null,
  });
}

export function useJob(jobId: string) {
  return useQuery(jobQuery(jobId));
}

export function useJobArtifacts(jobId: string) {
  return useQuery(jobArtifactsQuery(jobId));
}

export function useJobEvents(jobId: string) {
  return useQuery(jobEventsQuery(jobId));
}

/**
 * A job's title as the cached job list has it, if the list was loaded: the detail view heads
 * its loading and failed states with it.
 */
export function useListedJobTitle(jobId: string): string | null {
  const userId = useAtomValue(userIdAtom);
  const jobs = useQueryClient().getQueryData<Job[]>(queryKeys.jobs(userId ?? ''));
  return jobs?.find((job) => job.id === jobId)?.title ?? null;
}
