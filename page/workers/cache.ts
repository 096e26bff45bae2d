// Live worker changes merged into the cached worker list.
import type { QueryClient } from '@tanstack/react-query';
import type { RowChange } from '../data/channels';
import { queryKeys } from '../data/keys';
import { compareWorkerNames } from './rules';
import type { Worker } from '../data/rows';

/** Replaces the cached worker with the same id, or adds a new one in its name order. */
export function upsertWorker(queryClient: QueryClient, worker: Worker): void {
  const list = queryClient.getQueryData<Worker[]>(queryKeys.workers());
  if (!list) return;
  const index = list.findIndex((row) => row.id === worker.id);
  const next =
    index === -1
      ? [...list, worker].sort((a, b) => compareWorkerNames(a.name, b.name))
      : list.with(index, worker);
  queryClient.setQueryData<Worker[]>(queryKeys.workers(), next);
}

/** A worker change from the user channel; a deleted worker stays listed until the next refetch. */
export function handleWorkerChange(queryClient: QueryClient, change: RowChange): void {
  if (change.eventType === 'DELETE') return;
  upsertWorker(queryClient, change.new as unknown as Worker);
}

/** After the user channel was down: the worker lists are fetched again. */
export function refetchWorkers(queryClient: QueryClient): void {
  void queryClient.invalidateQueries({ queryKey: queryKeys.workers() });
  void queryClient.invalidateQueries({ queryKey: queryKeys.workerAccounts() });
}
