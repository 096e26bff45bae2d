// Which of its three states a view's data is in. Loading and failure are never shown as an
// empty result: a user who sees "no jobs" while the backend is down believes the jobs are gone.

export type LoadPhase = 'loading' | 'failed' | 'ready';

/** The part of a query result the phase depends on. */
export interface LoadResult {
  data: unknown;
  isError: boolean;
  isFetching: boolean;
}

/**
 * Data once loaded stays shown, even when a later refetch fails (the refresh button reports
 * that by toast). Without data, a failed load is `failed` until a retry is under way.
 */
export function loadPhase(result: LoadResult): LoadPhase {
  if (result.data !== undefined) return 'ready';
  if (result.isError && !result.isFetching) return 'failed';
  return 'loading';
}

/** The phase of a view that needs every one of its queries. */
export function combinedPhase(results: readonly LoadResult[]): LoadPhase {
  const phases = results.map(loadPhase);
  if (phases.includes('failed')) return 'failed';
  if (phases.includes('loading')) return 'loading';
  return 'ready';
}

/** The error to show for a failed view: the first query's that failed. */
export function firstError(results: readonly { error: unknown }[]): unknown {
  return results.find((result) => result.error)?.error ?? null;
}

/** One query's state as a part of a view shows it: a list never says "none" while loading. */
export interface PartLoad {
  phase: LoadPhase;
  error: unknown;
  retry: () => void;
}

export function partLoad(query: LoadResult & { error: unknown; refetch: () => unknown }): PartLoad {
  return { phase: loadPhase(query), error: query.error, retry: () => void query.refetch() };
}
