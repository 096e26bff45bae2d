// realtime_latency: a committed job event to the supabase-js callback of the owner's job
// channel (p50 and p99 over BENCH_EVENTS events, one in flight at a time), against a
// plain PostgreSQL LISTEN/NOTIFY round trip on the same cluster.
import { performance } from 'node:perf_hooks';
import { seed } from '../../backend/local/src/seed.ts';
import { client, ms, quantile, report, signUp, startBenchBackend } from './harness.ts';

const EVENTS = Number(process.env.BENCH_EVENTS ?? 1000);

const backend = await startBenchBackend('here');
try {
  await seed(backend, { adminPassword: 'bench-password-1' });
  const service = client(backend.url, backend.serviceRoleKey);
  const user = await signUp(backend, service, 'latency@example.test', 'bench-password-1');
  const db = backend.sql();
  const job = await db.query<{ id: string }>(
    `insert into public.jobs (owner_id, title, status) values ($1, 'bench', 'running') returning id`,
    [user.id],
  );
  const jobId = job.rows[0]!.id;

  const ours: number[] = [];
  let sentAt = 0;
  let arrived: (i: number) => void = () => {};
  const channel = user.client
    .channel(`corvane:job:${jobId}`)
    .on(
      'postgres_changes',
      { event: 'INSERT', schema: 'public', table: 'job_events', filter: `job_id=eq.${jobId}` },
      (p) => arrived((p.new as { payload: { i: number } }).payload.i),
    );
  await new Promise<void>((resolve) => channel.subscribe((s) => s === 'SUBSCRIBED' && resolve()));
  for (let i = 0; i < EVENTS; i++) {
    // one event in flight at a time; a lost event fails the run instead of hanging it
    const delivered = new Promise<void>((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`event ${i} never arrived`)), 10_000);
      arrived = (n) => {
        if (n !== i) return;
        ours.push(performance.now() - sentAt);
        clearTimeout(timer);
        resolve();
      };
    });
    sentAt = performance.now();
    await db.query(`insert into public.job_events (job_id, kind, payload) values ($1, 'log', $2)`, [
      jobId,
      { i },
    ]);
    await delivered;
  }

  const listener = await db.connect();
  await listener.query('listen bench_baseline');
  const baseline: number[] = [];
  for (let i = 0; i < EVENTS; i++) {
    const got = new Promise<void>((r) => listener.once('notification', () => r()));
    const t0 = performance.now();
    await db.query(`select pg_notify('bench_baseline', $1)`, [String(i)]);
    await got;
    baseline.push(performance.now() - t0);
  }
  listener.release();
  await user.client.removeAllChannels();
  const [o50, o99, b50, b99] = [
    quantile(ours, 0.5),
    quantile(ours, 0.99),
    quantile(baseline, 0.5),
    quantile(baseline, 0.99),
  ];
  report(
    'realtime_latency',
    o50 / b50,
    `p50 ${ms(o50)}, p99 ${ms(o99)}`,
    `LISTEN/NOTIFY p50 ${ms(b50)}, p99 ${ms(b99)}`,
  );
} finally {
  await backend.stop();
}
