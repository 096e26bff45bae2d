// The job list's status filters, its search and the dashboard's counters, over the loaded list.
import { isActiveStatus } from '../../data/jobStatus';
import type { Job, Worker } from '../../data/rows';
import { effectiveWorkerStatus } from '../../data/workerStatus';

export const JOB_FILTERS = ['all', 'active', 'succeeded', 'failed', 'cancelled', 'draft'] as const;
export type JobFilter = (typeof JOB_FILTERS)[number];

/** Filters shown only while they hold jobs or are the current one. */
const OPTIONAL_FILTERS: readonly JobFilter[] = ['cancelled', 'draft'];

export function parseFilter(value: string | null | undefined): JobFilter {
  return (JOB_FILTERS as readonly string[]).includes(value ?? '') ? (value as JobFilter) : 'all';
}

export function filterLabelKey(filter: JobFilter): string {
  if (filter === 'all') return 'jobs.filterAll';
  if (filter === 'active') return 'jobs.filterActive';
  return `status.${filter}`;
}

export function passesFilter(job: Job, filter: JobFilter): boolean {
  if (filter === 'all') return true;
  if (filter === 'active') return isActiveStatus(job.status);
  return job.status === filter;
}

export function matchesSearch(job: Job, search: string): boolean {
  const needle = search.trim().toLowerCase();
  if (!needle) return true;
  return [job.title, job.instructions, job.engine, job.builtin_agent].some(
    (field) => !!field && field.toLowerCase().includes(needle),
  );
}

export function visibleJobs(jobs: readonly Job[], filter: JobFilter, search: string): Job[] {
  return jobs.filter((job) => passesFilter(job, filter) && matchesSearch(job, search));
}

export function filterCounts(jobs: readonly Job[]): Record<JobFilter, number> {
  const counts = Object.fromEntries(JOB_FILTERS.map((f) => [f, 0])) as Record<JobFilter, number>;
  for (const job of jobs) {
    for (const filter of JOB_FILTERS) if (passesFilter(job, filter)) counts[filter] += 1;
  }
  return counts;
}

export function shownFilters(counts: Record<JobFilter, number>, current: JobFilter): JobFilter[] {
  return JOB_FILTERS.filter(
    (filter) => !OPTIONAL_FILTERS.includes(filter) || counts[filter] > 0 || filter === current,
  );
}

export interface DashboardCounters {
  active: number;
  running: number;
  queued: number;
  succeeded: number;
  failed: number;
  workersOnline: number;
  workersIdle: number;
  workersTotal: number;
}

export function dashboardCounters(
  jobs: readonly Job[],
  workers: readonly Worker[],
  now: number,
): DashboardCounters {
  let active = 0;
  let running = 0;
  let succeeded = 0;
  let failed = 0;
  for (const job of jobs) {
    if (isActiveStatus(job.status)) active += 1;
    if (job.status === 'running' || job.status === 'claimed') running += 1;
    if (job.status === 'succeeded') succeeded += 1;
    if (job.status === 'failed') failed += 1;
  }
  let workersOnline = 0;
  let workersIdle = 0;
  for (const worker of workers) {
    const status = effectiveWorkerStatus(worker, now);
    if (status !== 'offline') workersOnline += 1;
    if (status === 'idle') workersIdle += 1;
  }
  return {
    active,
    running,
    queued: active - running,
    succeeded,
    failed,
    workersOnline,
    workersIdle,
    workersTotal: workers.length,
  };
}
