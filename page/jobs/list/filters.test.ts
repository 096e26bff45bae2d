import { describe, expect, it } from 'vitest';
import { jobRow, workerRow } from '../../testing/rows';
import type { JobStatus } from '../../data/rows';
import { dashboardCounters, filterCounts, parseFilter, shownFilters, visibleJobs } from './filters';

const NOW = Date.parse('2025-06-01T12:00:00Z');
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

describe('dashboard counters', () => {
  it('counts claimed with running and reports the rest of the active jobs as queued', () => {
    const statuses: JobStatus[] = ['running', 'claimed', 'queued', 'queued', 'succeeded', 'draft'];
    const jobs = statuses.map((status) => jobRow({ status }));
    const workers = [
      workerRow({ status: 'idle', last_heartbeat_at: ago(10) }),
      workerRow({ status: 'busy', last_heartbeat_at: ago(30) }),
      workerRow({ status: 'idle', last_heartbeat_at: ago(91) }),
      workerRow({ status: 'idle', last_heartbeat_at: null }),
    ];
    expect(dashboardCounters(jobs, workers, NOW)).toEqual({
      active: 4,
      running: 2,
      queued: 2,
      succeeded: 1,
      failed: 0,
      workersOnline: 2,
      workersIdle: 1,
      workersTotal: 4,
    });
  });
});

describe('job list filters and search', () => {
  const jobs = [
    jobRow({ status: 'running', title: 'Alpha', engine: 'codex' }),
    jobRow({ status: 'succeeded', title: 'Beta', instructions: 'Clean the DATA' }),
    jobRow({ status: 'failed', title: 'Gamma', builtin_agent: 'talvor' }),
    jobRow({ status: 'queued', title: 'Delta' }),
  ];

  it.each([
    ['all', '', ['Alpha', 'Beta', 'Gamma', 'Delta']],
    ['active', '', ['Alpha', 'Delta']],
    ['failed', '', ['Gamma']],
    ['all', '  CODEX ', ['Alpha']],
    ['all', 'data', ['Beta']],
    ['all', 'talv', ['Gamma']],
    ['active', 'beta', []],
  ] as const)('filter %s with search %j', (filter, search, titles) => {
    expect(visibleJobs(jobs, filter, search).map((j) => j.title)).toEqual(titles);
  });

  it('treats a missing or unknown parameter as all', () => {
    expect(parseFilter(null)).toBe('all');
    expect(parseFilter('bogus')).toBe('all');
    expect(parseFilter('draft')).toBe('draft');
  });

  it('shows cancelled and draft chips only when they hold jobs or are current', () => {
    const counts = filterCounts(jobs);
    expect(counts).toMatchObject({ all: 4, active: 2, succeeded: 1, failed: 1, cancelled: 0 });
    expect(shownFilters(counts, 'all')).toEqual(['all', 'active', 'succeeded', 'failed']);
    expect(shownFilters(counts, 'cancelled')).toEqual([
      'all',
      'active',
      'succeeded',
      'failed',
      'cancelled',
    ]);
    const withDraft = filterCounts([...jobs, jobRow({ status: 'draft' })]);
    expect(shownFilters(withDraft, 'all')).toContain('draft');
  });
});
