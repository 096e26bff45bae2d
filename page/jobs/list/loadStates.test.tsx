// The three states of the views over lists (loading, a failed load, nothing there) against a
// real backend client whose transport the test scripts.
import { MantineProvider } from '@mantine/core';
import type { Session, SupabaseClient } from '@supabase/supabase-js';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import type { ReactElement } from 'react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { sessionAtom } from '../../data/session';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { jobRow } from '../../testing/rows';
import { scriptedBackend, UNREACHABLE_MESSAGE } from '../../testing/scriptedBackend';
import { WorkersView } from '../../workers/WorkersView';
import { DashboardView } from './DashboardView';
import { JobListView } from './JobListView';

const shared = vi.hoisted(() => ({ client: null as SupabaseClient | null }));
vi.mock('../../data/client', async (original) => ({
  ...(await original<typeof import('../../data/client')>()),
  backend: () => shared.client,
}));

let script: ReturnType<typeof scriptedBackend>;

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

beforeEach(() => {
  script = scriptedBackend();
  shared.client = script.client;
});

afterEach(() => {
  vi.useRealTimers();
});

/** The client retries an unreachable server a few times, seconds apart, before it gives up. */
async function outlastRetries() {
  vi.useFakeTimers({ shouldAdvanceTime: true });
  await act(() => vi.advanceTimersByTimeAsync(10_000));
}

function show(view: ReactElement) {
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

const VIEWS = [
  {
    name: 'dashboard',
    view: () => <DashboardView />,
    tables: ['jobs', 'workers'],
    ids: { loading: 'dash-loading', failed: 'dash-load-failed', retry: 'dash-retry-btn' },
    empty: 'dash-empty',
  },
  {
    name: 'job list',
    view: () => <JobListView />,
    tables: ['jobs'],
    ids: { loading: 'jobs-loading', failed: 'jobs-load-failed', retry: 'jobs-retry-btn' },
    empty: 'jobs-empty',
  },
  {
    name: 'workers view',
    view: () => <WorkersView />,
    tables: ['workers'],
    ids: { loading: 'workers-loading', failed: 'workers-load-failed', retry: 'workers-retry-btn' },
    empty: 'workers-empty',
  },
] as const;

const present = (id: string) => document.getElementById(id) !== null;

describe.each(VIEWS)('$name', ({ view, tables, ids, empty }) => {
  it('shows a loading state, never the empty state, while its data is on the way', async () => {
    for (const table of tables) script.answer(table, 'pending');
    show(view());
    await screen.findAllByLabelText('Loading');
    expect(present(ids.loading)).toBe(true);
    expect(present(empty)).toBe(false);
    expect(present(ids.failed)).toBe(false);
    expect(document.body.textContent).not.toContain('0 / 0');
  });

  it('shows a failed load with its error and Retry, and retrying loads the data', async () => {
    for (const table of tables) script.answer(table, 'unreachable');
    show(view());
    await outlastRetries();
    const failure = await screen.findByRole('alert');
    expect(failure.id).toBe(ids.failed);
    expect(failure.textContent).toContain(UNREACHABLE_MESSAGE);
    expect(present(empty)).toBe(false);
    expect(present(ids.loading)).toBe(false);

    for (const table of tables) script.answer(table, []);
    fireEvent.click(document.getElementById(ids.retry)!);
    await vi.waitFor(() => expect(present(empty)).toBe(true));
    expect(present(ids.failed)).toBe(false);
  });

});

describe('job views once loaded', () => {
  it.each([
    ['dashboard', () => <DashboardView />, '#dash-recent-jobs #job-row-j1', 'dash-empty'],
    ['job list', () => <JobListView />, '#jobs-card #job-row-j1', 'jobs-empty'],
  ])('%s shows the rows', async (_name, view, row, empty) => {
    script.answer('jobs', [jobRow({ id: 'j1', title: 'Bracket' })]);
    show(view());
    await vi.waitFor(() => expect(document.querySelector(row)).not.toBeNull());
    expect(present(empty)).toBe(false);
    expect(present('jobs-loading') || present('dash-loading')).toBe(false);
  });
});

describe('dashboard', () => {
  it('reports a failure of either of its two loads', async () => {
    script.answer('jobs', []);
    script.answer('workers', 'unreachable');
    show(<DashboardView />);
    await outlastRetries();
    await screen.findByRole('alert');
    expect(present('dash-empty')).toBe(false);
    expect(present('kpi-workers')).toBe(false);
  });
});
