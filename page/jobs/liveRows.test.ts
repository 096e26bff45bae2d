// Live changes against the job queries while their fetches are in flight, ordered exactly: the
// backend client's transport holds a fetch's answer (the rows it read before the change was
// committed) until the change has been handled.
import type { SupabaseClient } from '@supabase/supabase-js';
import { QueryClient, QueryObserver, type QueryKey } from '@tanstack/react-query';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { RowChange } from '../data/channels';
import { queryKeys } from '../data/keys';
import type { Job, JobArtifact, JobEvent } from '../data/rows';
import { jobRow } from '../testing/rows';
import { HeldAnswer, scriptedBackend } from '../testing/scriptedBackend';
import {
  appendArtifact,
  appendEvent,
  handleJobChange,
  refetchJobDetail,
  refetchJobList,
} from './cache';
import { jobArtifactsQuery, jobEventsQuery, jobQuery, jobsQuery } from './queries';

const shared = vi.hoisted(() => ({ client: null as SupabaseClient | null }));
vi.mock('../data/client', async (original) => ({
  ...(await original<typeof import('../data/client')>()),
  backend: () => shared.client,
}));

let script: ReturnType<typeof scriptedBackend>;
let qc: QueryClient;

beforeEach(() => {
  script = scriptedBackend();
  shared.client = script.client;
  qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
});

function event(id: number): JobEvent {
  return { id, job_id: 'j1', kind: 'log', message: `e${id}`, payload: null, created_at: '' };
}

function artifact(id: string): JobArtifact {
  return {
    id,
    job_id: 'j1',
    kind: 'output',
    name: `${id}.md`,
    storage_path: `j1/output/${id}.md`,
    mime_type: 'text/markdown',
    size_bytes: 1,
    created_at: '',
  };
}

const base = { schema: 'public', table: 'jobs', commit_timestamp: '', errors: [] as string[] };
const jobChange = (eventType: 'INSERT' | 'UPDATE', job: Job): RowChange => ({
  ...base,
  eventType,
  new: { ...job },
  old: eventType === 'UPDATE' ? { id: job.id } : {},
});
const jobDelete = (job: Job): RowChange => ({
  ...base,
  eventType: 'DELETE',
  new: {},
  old: { id: job.id },
});

const queued = jobRow({ id: 'a', status: 'queued' });
const other = jobRow({ id: 'b', status: 'running' });
const live = (change: RowChange) => () => handleJobChange(qc, 'user-1', change);

interface Race {
  name: string;
  table: string;
  query: { queryKey: QueryKey };
  /** What the fetch read, before the change was committed. */
  read: readonly unknown[];
  change: () => void;
  shows: unknown;
}

/** The shown data, reduced to what a case compares. */
function shown(key: QueryKey): unknown {
  const data = qc.getQueryData<unknown>(key);
  if (!Array.isArray(data)) return (data as Job | null)?.status ?? data;
  return data.map((row: { id: unknown; status?: string }) =>
    row.status ? `${String(row.id)}:${row.status}` : row.id,
  );
}

const RACES: Race[] = [
  {
    name: 'an event',
    table: 'job_events',
    query: jobEventsQuery('j1'),
    read: [event(1)],
    change: () => appendEvent(qc, event(2)),
    shows: [1, 2],
  },
  {
    name: 'an event the fetch read as well, listed once',
    table: 'job_events',
    query: jobEventsQuery('j1'),
    read: [event(1), event(2)],
    change: () => appendEvent(qc, event(2)),
    shows: [1, 2],
  },
  {
    name: 'a file',
    table: 'job_artifacts',
    query: jobArtifactsQuery('j1'),
    read: [artifact('x')],
    change: () => appendArtifact(qc, artifact('y')),
    shows: ['x', 'y'],
  },
  {
    name: 'a new job, first in the list',
    table: 'jobs',
    query: jobsQuery('user-1'),
    read: [queued],
    change: live(jobChange('INSERT', other)),
    shows: ['b:running', 'a:queued'],
  },
  {
    name: "a job's update",
    table: 'jobs',
    query: jobsQuery('user-1'),
    read: [queued, other],
    change: live(jobChange('UPDATE', { ...queued, status: 'running' })),
    shows: ['a:running', 'b:running'],
  },
  {
    name: 'a deleted job',
    table: 'jobs',
    query: jobsQuery('user-1'),
    read: [queued, other],
    change: live(jobDelete(queued)),
    shows: ['b:running'],
  },
  {
    name: 'an update older than the state the fetch read',
    table: 'jobs',
    query: jobsQuery('user-1'),
    read: [{ ...queued, status: 'succeeded' }],
    change: live(jobChange('UPDATE', { ...queued, status: 'running' })),
    shows: ['a:succeeded'],
  },
  {
    name: "the job's own query, updated",
    table: 'jobs',
    query: jobQuery('a'),
    read: [queued],
    change: live(jobChange('UPDATE', { ...queued, status: 'cancelled' })),
    shows: 'cancelled',
  },
];

describe('a change that arrives while a list is fetched, whose answer was read before it', () => {
  it.each(RACES)('first load: $name', async ({ table, query, read, change, shows }) => {
    const held = new HeldAnswer();
    script.answer(table, held);
    const loading = qc.fetchQuery(query);
    await held.requested;
    change();
    held.answer(read);
    await loading;
    expect(shown(query.queryKey)).toEqual(shows);
  });

  it.each(RACES)('refetch: $name', async ({ table, query, read, change, shows }) => {
    script.answer(table, read);
    await qc.fetchQuery(query);
    const held = new HeldAnswer();
    script.answer(table, held);
    const refetching = qc.refetchQueries({ queryKey: query.queryKey, exact: true });
    await held.requested;
    change();
    held.answer(read);
    await refetching;
    expect(shown(query.queryKey)).toEqual(shows);
  });
});

describe('a change that arrives after the list was fetched', () => {
  it('never puts back an earlier state of a job than the one shown', async () => {
    const finished = { ...queued, status: 'succeeded' as const };
    script.answer('jobs', [finished]);
    await qc.fetchQuery(jobsQuery('user-1'));
    await qc.fetchQuery(jobQuery('a'));
    for (const status of ['claimed', 'running'] as const) {
      handleJobChange(qc, 'user-1', jobChange('UPDATE', { ...queued, status }));
    }
    expect(shown(queryKeys.jobs('user-1'))).toEqual(['a:succeeded']);
    expect(shown(queryKeys.job('a'))).toBe('succeeded');
    handleJobChange(qc, 'user-1', jobChange('UPDATE', { ...finished, title: 'Renamed' }));
    expect(qc.getQueryData<Job>(queryKeys.job('a'))!.title).toBe('Renamed');
  });
});

interface JoinCase {
  name: string;
  table: string;
  query: { queryKey: QueryKey };
  joined: () => void;
  /** Read before the join, and after it. */
  before: readonly unknown[];
  after: readonly unknown[];
  shows: unknown;
}

const JOINS: JoinCase[] = [
  {
    name: 'job detail',
    table: 'job_events',
    query: jobEventsQuery('j1'),
    joined: () => refetchJobDetail(qc, 'j1'),
    before: [event(1)],
    after: [event(1), event(2)],
    shows: [1, 2],
  },
  {
    name: 'job list',
    table: 'jobs',
    query: jobsQuery('user-1'),
    joined: () => refetchJobList(qc, 'user-1'),
    before: [queued],
    after: [{ ...queued, status: 'running' }],
    shows: ['a:running'],
  },
];

/** A view showing the query, as the job views do: it fetches and stays subscribed. */
function show(query: { queryKey: QueryKey }): () => void {
  return new QueryObserver(qc, query).subscribe(() => {});
}

describe('the fetch that follows a channel join', () => {
  it.each(JOINS)(
    '$name: a first fetch still in flight at the join is followed by another',
    async ({ table, query, joined, before, after, shows }) => {
      const held = new HeldAnswer();
      script.answer(table, held);
      const hide = show(query);
      await held.requested;
      joined();
      // What was committed between the first fetch's read and the join is only in the second.
      script.answer(table, after);
      held.answer(before);
      await vi.waitFor(() => expect(shown(query.queryKey)).toEqual(shows));
      expect(script.requests(table)).toBe(2);
      hide();
    },
  );

  it.each(JOINS)(
    '$name: a loaded list is read again; one never fetched is left to its first load',
    async ({ table, query, joined, before, after, shows }) => {
      joined();
      expect(qc.getQueryCache().getAll()).toHaveLength(0);
      script.answer(table, before);
      const hide = show(query);
      await vi.waitFor(() => expect(script.requests(table)).toBe(1));
      script.answer(table, after);
      joined();
      await vi.waitFor(() => expect(shown(query.queryKey)).toEqual(shows));
      expect(script.requests(table)).toBe(2);
      hide();
    },
  );
});
