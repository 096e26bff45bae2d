// Live worker changes merged into the cached worker list.
import type { QueryClient } from '@tanstack/react-query';
import type { RowChange } from '../data/channels';
import { queryKeys } from '../data/keys';
import { applyLiveChange, refetchAfterJoin } from '../data/liveQueries';
import { compareWorkerNames } from './rules';
import type { Worker } from '../data/rows';

/**
 * Replaces the cached worker with the same id, or adds a new one in its name order; a list whose
 * fetch is in flight gets it in that fetch's result.
 */
export function upsertWorker(queryClient: QueryClient, worker: Worker): void {
  applyLiveChange<Worker[]>(queryClient, queryKeys.workers(), (list) => {
    const index = list.findIndex((row) => row.id === worker.id);
    return index === -1
      ? [...list, worker].sort((a, b) => compareWorkerNames(a.name, b.name))
      : list.with(index, worker);
  });
}

/** A worker change from the user channel; a deleted worker stays listed until the next refetch. */
export function handleWorkerChange(queryClient: QueryClient, change: RowChange): void {
  if (change.eventType === 'DELETE') return;
  upsertWorker(queryClient, change.new as unknown as Worker);
}

/** Once the user channel joined, the first time or again after a drop: the worker lists again. */
export function refetchWorkers(queryClient: QueryClient): void {
  refetchAfterJoin(queryClient, queryKeys.workers());
  refetchAfterJoin(queryClient, queryKeys.workerAccounts());
}
