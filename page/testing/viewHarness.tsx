// Renders a view as the signed-in frame would: a session, a fresh query cache (no retries of
// its own, so a failure shows at once), the kit and a router.
import { MantineProvider } from '@mantine/core';
import type { Session } from '@supabase/supabase-js';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, render } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import type { ReactElement } from 'react';
import { MemoryRouter } from 'react-router-dom';
import { expect, vi } from 'vitest';
import { sessionAtom } from '../data/session';

export function showSignedIn(view: ReactElement) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const store = createStore();
  store.set(sessionAtom, { user: { id: 'u1', app_metadata: {} } } as unknown as Session);
  render(
    <Provider store={store}>
      <QueryClientProvider client={queryClient}>
        <MantineProvider>
          <MemoryRouter>{view}</MemoryRouter>
        </MantineProvider>
      </QueryClientProvider>
    </Provider>,
  );
}

/** The backend client retries an unreachable server a few times, seconds apart. */
export async function outlastClientRetries() {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  await act(() => vi.advanceTimersByTimeAsync(10_000));
}

export const present = (id: string) => document.getElementById(id) !== null;

/**
 * A view's loading placeholder is the one every view shows: placeholder rows in a card, and
 * nothing else loading beside it.
 */
export function expectTheLoadingLook(id: string) {
  expect(document.getElementById(id)?.closest('.mantine-Card-root')).not.toBeNull();
  expect(document.querySelectorAll('.ys-loading')).toHaveLength(1);
}
