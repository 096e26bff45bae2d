// Live worker changes merged into the cached worker list.
import type { QueryClient } from '@tanstack/react-query';
import { queryKeys } from '../jobs/keys';
import { compareWorkerNames } from './rules';
import type { Worker } from './types';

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
