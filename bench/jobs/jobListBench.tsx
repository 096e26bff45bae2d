// Measures the job list in a real browser: mounting the job table with 500 jobs against a
// plain HTML table of the same rows, and one live job update arriving on that list. Loaded
// only by the benchmark page (bench/jobs), never by the application.
import '@mantine/core/styles.css';
import { MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider, useQuery } from '@tanstack/react-query';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { MemoryRouter } from 'react-router-dom';
import { formatDuration, formatRelative } from '../../page/i18n/format';
import { initLocalisation, tOr } from '../../page/i18n/i18n';
import { upsertJob } from '../../page/jobs/cache';
import { queryKeys } from '../../page/data/keys';
import { JOB_STATUSES, type Job } from '../../page/data/rows';
import { instructionsExcerpt } from '../../page/jobs/list/excerpt';
import { JobTable } from '../../page/jobs/list/JobTable';

const USER = 'bench-user';

export function benchJobs(count: number): Job[] {
  const jobs: Job[] = [];
  for (let i = 0; i < count; i += 1) {
    const agent = i % 3 === 0 ? 'talvor' : null;
    jobs.push({
      id: `00000000-0000-4000-8000-${String(i).padStart(12, '0')}`,
      owner_id: USER,
      title: `Job ${i}: review bracket drawing revision ${i % 17}`,
      instructions: agent ? '' : `# Task ${i}\n- check the **holes** and the [notes](http://x)`,
      engine: i % 2 ? 'claude-code' : null,
      target_worker_id: null,
      builtin_agent: agent,
      options: {},
      priority: 0,
      status: JOB_STATUSES[i % JOB_STATUSES.length]!,
      worker_id: null,
      created_at: new Date(Date.UTC(2025, 2, 1, 10, 0, 0) - i * 60_000).toISOString(),
      started_at: new Date(Date.UTC(2025, 2, 1, 10, 0, 0) - i * 60_000).toISOString(),
      finished_at:
        i % 2 ? new Date(Date.UTC(2025, 2, 1, 10, 5, 0) - i * 60_000).toISOString() : null,
      result_summary: null,
      error: null,
      metadata: {},
    });
  }
  return jobs;
}

function PlainTable({ jobs }: { jobs: Job[] }) {
  return (
    <table>
      <tbody>
        {jobs.map((job) => (
          <tr key={job.id}>
            <td>
              <div>{job.title}</div>
              <div>{instructionsExcerpt(job.instructions)}</div>
            </td>
            <td>{tOr(`status.${job.status}`, job.status)}</td>
            <td>{job.builtin_agent ?? ''}</td>
            <td>{formatRelative(job.created_at)}</td>
            <td>{formatDuration(job.started_at, job.finished_at)}</td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** The table fed by the jobs query, as the job list is. */
function LiveList() {
  const { data } = useQuery({
    queryKey: queryKeys.jobs(USER),
    queryFn: () => Promise.resolve([] as Job[]),
    staleTime: Infinity,
  });
  return <JobTable jobs={data ?? []} />;
}

function Shell({ client, children }: { client: QueryClient; children: React.ReactNode }) {
  return (
    <MantineProvider defaultColorScheme="dark">
      <QueryClientProvider client={client}>
        <MemoryRouter>{children}</MemoryRouter>
      </QueryClientProvider>
    </MantineProvider>
  );
}

let root: Root | null = null;
let host: HTMLElement | null = null;

function fresh(): HTMLElement {
  root?.unmount();
  host?.remove();
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
  return host;
}

/** Mounts the element synchronously and lays it out; returns the elapsed milliseconds. */
function timeMount(element: React.ReactNode): number {
  const target = fresh();
  const start = performance.now();
  flushSync(() => root!.render(element));
  void target.offsetHeight;
  return performance.now() - start;
}

export function installJobListBench(): void {
  initLocalisation();
  const bench = {
    renderTable(count: number): number {
      const client = new QueryClient();
      return timeMount(
        <Shell client={client}>
          <JobTable jobs={benchJobs(count)} />
        </Shell>,
      );
    },
    renderPlain(count: number): number {
      // Under the same providers as the job table, so only the tables differ.
      const client = new QueryClient();
      return timeMount(
        <Shell client={client}>
          <PlainTable jobs={benchJobs(count)} />
        </Shell>,
      );
    },
    /** One live status change of a job in the middle of a loaded list, until it is on screen. */
    async liveUpdate(count: number): Promise<number> {
      const client = new QueryClient();
      const jobs = benchJobs(count);
      // A queued job that starts running: the list keeps a job's newer state against an older
      // one, so the change has to move the job forward to be shown.
      const middle = Math.floor(count / 2);
      const target = { ...jobs[middle]!, status: 'queued' as const };
      jobs[middle] = target;
      client.setQueryData(queryKeys.jobs(USER), jobs);
      timeMount(
        <Shell client={client}>
          <LiveList />
        </Shell>,
      );
      await new Promise((resolve) => setTimeout(resolve, 50));
      const selector = `#job-row-${target.id} .ys-status--running`;
      const start = performance.now();
      const shown = new Promise<void>((resolve, reject) => {
        // A change the list never shows fails the run instead of leaving it waiting.
        const giveUp = setTimeout(() => {
          observer.disconnect();
          reject(new Error(`the live change never showed (${selector})`));
        }, 10_000);
        const observer = new MutationObserver(() => {
          if (document.querySelector(selector)) {
            clearTimeout(giveUp);
            observer.disconnect();
            resolve();
          }
        });
        observer.observe(host!, { subtree: true, childList: true, attributes: true });
      });
      upsertJob(client, { ...target, status: 'running' });
      await shown;
      void host!.offsetHeight;
      return performance.now() - start;
    },
  };
  (window as unknown as { jobListBench: typeof bench }).jobListBench = bench;
}
