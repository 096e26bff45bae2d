// The page's one query cache and one state store; the store holds the cache too so that
// query and mutation atoms can reach it.
import { QueryClient } from '@tanstack/react-query';
import { getDefaultStore } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';
import { errorKind } from '../i18n/errorDescription';

/**
 * One retry on failure, except after a timeout: the request has already waited its limit, and
 * a second wait would keep the view from saying for twice as long that the server does not
 * answer.
 */
export function retryOnce(failureCount: number, error: unknown): boolean {
  return failureCount < 1 && errorKind(error) !== 'timeout';
}

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: 30_000, retry: retryOnce, refetchOnWindowFocus: true },
    },
  });
}

export const queryClient = createQueryClient();
export const store = getDefaultStore();
store.set(queryClientAtom, queryClient);
