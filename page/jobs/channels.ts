// The two live channels that keep the cache current: one per signed-in user (their jobs and
// all workers) and one per open job detail (its new events and files).
import type { RealtimePostgresChangesPayload, SupabaseClient } from '@supabase/supabase-js';
import type { QueryClient } from '@tanstack/react-query';
import { upsertWorker } from '../workers/cache';
import type { Worker } from '../workers/types';
import { appendArtifact, appendEvent, removeJob, upsertJob } from './cache';
import type { Job, JobArtifact, JobEvent } from './types';

export const userChannelName = (userId: string) => `corvane:user:${userId}`;
export const jobChannelName = (jobId: string) => `corvane:job:${jobId}`;

type Change<T extends Record<string, unknown>> = RealtimePostgresChangesPayload<T>;

export function handleJobChange(
  queryClient: QueryClient,
  userId: string,
  change: Change<Record<string, unknown>>,
): void {
  if (change.eventType === 'DELETE') {
    const id = (change.old as Partial<Job>).id;
    if (id) removeJob(queryClient, id, userId);
    return;
  }
  upsertJob(queryClient, change.new as unknown as Job);
}

export function handleWorkerChange(
  queryClient: QueryClient,
  change: Change<Record<string, unknown>>,
): void {
  if (change.eventType === 'DELETE') return;
  upsertWorker(queryClient, change.new as unknown as Worker);
}

/** Subscribes the user channel; the returned function drops it. */
export function subscribeUserChannel(
  client: SupabaseClient,
  queryClient: QueryClient,
  userId: string,
): () => void {
  const channel = client
    .channel(userChannelName(userId))
    .on(
      'postgres_changes',
      { event: '*', schema: 'public', table: 'jobs', filter: `owner_id=eq.${userId}` },
      (change) => handleJobChange(queryClient, userId, change),
    )
    .on('postgres_changes', { event: '*', schema: 'public', table: 'workers' }, (change) =>
      handleWorkerChange(queryClient, change),
    )
    .subscribe();
  return () => {
    void client.removeChannel(channel);
  };
}

/** Subscribes the channel of one job's new events and files; the returned function drops it. */
export function subscribeJobChannel(
  client: SupabaseClient,
  queryClient: QueryClient,
  jobId: string,
): () => void {
  const filter = `job_id=eq.${jobId}`;
  const channel = client
    .channel(jobChannelName(jobId))
    .on(
      'postgres_changes',
      { event: 'INSERT', schema: 'public', table: 'job_events', filter },
      (change) => appendEvent(queryClient, change.new as unknown as JobEvent),
    )
    .on(
      'postgres_changes',
      { event: 'INSERT', schema: 'public', table: 'job_artifacts', filter },
      (change) => appendArtifact(queryClient, change.new as unknown as JobArtifact),
    )
    .subscribe();
  return () => {
    void client.removeChannel(channel);
  };
}
