// The page's one query cache and one state store; the store holds the cache too so that
// query and mutation atoms can reach it.
import { QueryClient } from '@tanstack/react-query';
import { getDefaultStore } from 'jotai';
import { queryClientAtom } from 'jotai-tanstack-query';

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { staleTime: 30_000, retry: 1, refetchOnWindowFocus: true },
    },
  });
}

export const queryClient = createQueryClient();
export const store = getDefaultStore();
store.set(queryClientAtom, queryClient);
