// The two live channels that keep the cache current: one per signed-in user (their jobs and
// all workers) and one per open job detail (its new events and files). A channel only delivers
// row changes; what a change does to the cache is decided by the handlers its subscriber passes,
// so the features that own the records keep their own cache rules.
//
// A channel delivers only the changes committed after it joined. Its subscriber's lists may have
// been read before that: on opening (the first fetch runs while the channel is joining) and
// after a lost connection (backend restart, network cut, sleep), when the channel joins again
// by itself once the socket is back. So each channel reports every join, and its subscriber
// refetches what it covers.
import type {
  REALTIME_SUBSCRIBE_STATES,
  RealtimePostgresChangesPayload,
  SupabaseClient,
} from '@supabase/supabase-js';
import type { JobArtifact, JobEvent } from './rows';

export const userChannelName = (userId: string) => `corvane:user:${userId}`;
export const jobChannelName = (jobId: string) => `corvane:job:${jobId}`;

/** One row change as the realtime service delivers it. */
export type RowChange = RealtimePostgresChangesPayload<Record<string, unknown>>;

/** What the subscribe callback of a channel reports, e.g. SUBSCRIBED or CHANNEL_ERROR. */
export type ChannelStatus = `${REALTIME_SUBSCRIBE_STATES}`;

/**
 * A subscribe callback that calls `joined` on the first join and on every join that follows a
 * drop (an error, a timeout or a close of the channel); a repeated report of the same join is
 * not a new one.
 */
export function watchJoins(joined: () => void): (status: ChannelStatus) => void {
  let subscribed = false;
  return (status) => {
    if (status !== 'SUBSCRIBED') {
      subscribed = false;
      return;
    }
    if (subscribed) return;
    subscribed = true;
    joined();
  };
}

export interface UserChannelHandlers {
  /** Inserts, updates and deletes of the user's own jobs. */
  jobChange(change: RowChange): void;
  /** Inserts, updates and deletes of any worker. */
  workerChange(change: RowChange): void;
  /** The channel joined: changes committed before the join were never delivered. */
  joined(): void;
}

/** Subscribes the user channel; the returned function drops it. */
export function subscribeUserChannel(
  client: SupabaseClient,
  userId: string,
  handlers: UserChannelHandlers,
): () => void {
  const channel = client
    .channel(userChannelName(userId))
    .on(
      'postgres_changes',
      { event: '*', schema: 'public', table: 'jobs', filter: `owner_id=eq.${userId}` },
      (change) => handlers.jobChange(change),
    )
    .on('postgres_changes', { event: '*', schema: 'public', table: 'workers' }, (change) =>
      handlers.workerChange(change),
    )
    .subscribe(watchJoins(() => handlers.joined()));
  return () => {
    void client.removeChannel(channel);
  };
}

export interface JobChannelHandlers {
  newEvent(event: JobEvent): void;
  newArtifact(artifact: JobArtifact): void;
  /** The channel joined: events and files written before the join were never delivered. */
  joined(): void;
}

/** Subscribes the channel of one job's new events and files; the returned function drops it. */
export function subscribeJobChannel(
  client: SupabaseClient,
  jobId: string,
  handlers: JobChannelHandlers,
): () => void {
  const filter = `job_id=eq.${jobId}`;
  const channel = client
    .channel(jobChannelName(jobId))
    .on(
      'postgres_changes',
      { event: 'INSERT', schema: 'public', table: 'job_events', filter },
      (change) => handlers.newEvent(change.new as unknown as JobEvent),
    )
    .on(
      'postgres_changes',
      { event: 'INSERT', schema: 'public', table: 'job_artifacts', filter },
      (change) => handlers.newArtifact(change.new as unknown as JobArtifact),
    )
    .subscribe(watchJoins(() => handlers.joined()));
  return () => {
    void client.removeChannel(channel);
  };
}
