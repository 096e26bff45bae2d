// Cached queries kept current by live changes. A change can reach a query in three states:
//
// - loaded: the change is applied to the data at once;
// - being fetched: the fetch may have read its rows before the change was committed and answer
//   after it, and its answer replaces whatever is cached. So the change is applied to the data
//   shown now (if any) and noted for the fetch, whose result gets it too before it is stored;
// - neither: nothing to do, the first fetch starts after the change was committed and reads it.
//
// What was committed before a channel joined never arrives as a change at all, so a join is
// followed by a refetch of what the channel covers (`refetchAfterJoin`).
import {
  hashKey,
  type QueryClient,
  type QueryFunction,
  type QueryFunctionContext,
  type QueryKey,
} from '@tanstack/react-query';

type Change<T> = (data: T) => T;

/** Per client and query hash: the changes noted for each fetch in flight. */
const openFetches = new WeakMap<QueryClient, Map<string, Set<Change<unknown>[]>>>();

function fetchesOf(queryClient: QueryClient, queryKey: QueryKey): Set<Change<unknown>[]> {
  let byKey = openFetches.get(queryClient);
  if (!byKey) {
    byKey = new Map();
    openFetches.set(queryClient, byKey);
  }
  const hash = hashKey(queryKey);
  let fetches = byKey.get(hash);
  if (!fetches) {
    fetches = new Set();
    byKey.set(hash, fetches);
  }
  return fetches;
}

function close(queryClient: QueryClient, queryKey: QueryKey, noted: Change<unknown>[]): void {
  const fetches = fetchesOf(queryClient, queryKey);
  fetches.delete(noted);
  if (fetches.size === 0) openFetches.get(queryClient)?.delete(hashKey(queryKey));
}

/**
 * A query function whose result also carries the live changes that arrived while it ran,
 * applied in their order of arrival. The changes must be safe to apply to a result that already
 * holds them (merges by id, never a blind append).
 */
export function keepingLiveChanges<T, K extends QueryKey>(
  fetch: (context: QueryFunctionContext<K>) => Promise<T>,
): QueryFunction<T, K> {
  return async (context) => {
    const noted: Change<T>[] = [];
    const fetches = fetchesOf(context.client, context.queryKey);
    fetches.add(noted as Change<unknown>[]);
    try {
      let result: T = await fetch(context);
      for (const change of noted) result = change(result);
      return result;
    } finally {
      close(context.client, context.queryKey, noted as Change<unknown>[]);
    }
  };
}

/** Applies a live change to a query's data, if loaded, and to the result of its fetch in flight. */
export function applyLiveChange<T>(
  queryClient: QueryClient,
  queryKey: QueryKey,
  change: Change<T>,
): void {
  const data = queryClient.getQueryData<T>(queryKey);
  if (data !== undefined) {
    const next = change(data);
    if (next !== data) queryClient.setQueryData<T>(queryKey, next);
  }
  const fetches = openFetches.get(queryClient)?.get(hashKey(queryKey));
  for (const noted of fetches ?? []) noted.push(change as Change<unknown>);
}

/**
 * After a channel joined (the first time or again after a drop): whatever the query read before
 * the join may lack rows committed before it, which never arrive as changes. A query never
 * fetched has nothing to catch up on; a fetch in flight may have read before the join too, so
 * the refetch follows it (an initial fetch is never restarted by an invalidation).
 */
export function refetchAfterJoin(queryClient: QueryClient, queryKey: QueryKey): void {
  const query = queryClient.getQueryCache().find({ queryKey, exact: true });
  if (!query) return;
  const refetch = () => void queryClient.invalidateQueries({ queryKey, exact: true });
  // The query stores a fetch's result before anything chained on its promise later runs. A
  // failed fetch is left as it is: its error shows, and retrying it reads after the join.
  if (query.state.fetchStatus === 'fetching' && query.promise) {
    query.promise.then(refetch, () => {});
  } else {
    refetch();
  }
}
