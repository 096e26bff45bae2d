// The three states of the job views (loading, a failed load, nothing there) against a real
// backend client whose transport the test scripts.
import type { SupabaseClient } from '@supabase/supabase-js';
import { fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { jobRow } from '../../testing/rows';
import { scriptedBackend, UNREACHABLE_MESSAGE } from '../../testing/scriptedBackend';
import {
  expectTheLoadingLook,
  outlastClientRetries,
  present,
  showSignedIn,
} from '../../testing/viewHarness';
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

afterEach(() => vi.useRealTimers());

const VIEWS = [
  {
    name: 'dashboard',
    view: () => <DashboardView />,
    tables: ['jobs', 'workers'],
    ids: { loading: 'dash-loading', failed: 'dash-load-failed', retry: 'dash-retry-btn' },
    empty: 'dash-empty',
    row: '#dash-recent-jobs #job-row-j1',
  },
  {
    name: 'job list',
    view: () => <JobListView />,
    tables: ['jobs'],
    ids: { loading: 'jobs-loading', failed: 'jobs-load-failed', retry: 'jobs-retry-btn' },
    empty: 'jobs-empty',
    row: '#jobs-card #job-row-j1',
  },
] as const;

describe.each(VIEWS)('$name', ({ view, tables, ids, empty, row }) => {
  it('shows a loading state, never the empty state, while its data is on the way', async () => {
    for (const table of tables) script.answer(table, 'pending');
    showSignedIn(view());
    await screen.findAllByLabelText('Loading');
    expectTheLoadingLook(ids.loading);
    expect(present(empty)).toBe(false);
    expect(present(ids.failed)).toBe(false);
    expect(document.body.textContent).not.toContain('(0)');
    expect(document.body.textContent).not.toContain('0 / 0');
  });

  it('shows a failed load with its error and Retry, and retrying loads the data', async () => {
    for (const table of tables) script.answer(table, 'unreachable');
    showSignedIn(view());
    await outlastClientRetries();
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

  it('shows the rows once loaded', async () => {
    script.answer('jobs', [jobRow({ id: 'j1', title: 'Bracket' })]);
    showSignedIn(view());
    await vi.waitFor(() => expect(document.querySelector(row)).not.toBeNull());
    expect(present(empty)).toBe(false);
    expect(present(ids.loading)).toBe(false);
  });
});

describe('dashboard', () => {
  it('reports a failure of either of its two loads', async () => {
    script.answer('jobs', []);
    script.answer('workers', 'unreachable');
    showSignedIn(<DashboardView />);
    await outlastClientRetries();
    await screen.findByRole('alert');
    expect(present('dash-empty')).toBe(false);
    expect(present('kpi-workers')).toBe(false);
  });
});
