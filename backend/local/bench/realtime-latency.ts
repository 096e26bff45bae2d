// Backend benchmarks, each against a baseline measured in the same run:
//   realtime_latency — committed insert to the supabase-js callback (p50 and p99 over 1000
//                      events) vs. a plain PostgreSQL LISTEN/NOTIFY round trip;
//   rest_overhead    — the page's 500-job list through REST vs. the same query in SQL.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { performance } from 'node:perf_hooks';
import pg from 'pg';
import { startBackend } from '../src/server.ts';
import { seed } from '../src/seed.ts';
import { client } from '../tests/helpers.ts';

const EVENTS = Number(process.env.BENCH_EVENTS ?? 1000);
const REST_RUNS = 60;

function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
}
const ms = (v: number) => `${v.toFixed(2)} ms`;
// `benchmarks.ts <name>` runs only that benchmark.
const only = process.argv[2];
const wanted = (name: string) => !only || only === name;

const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-'));
const backend = await startBackend({ dataDir: dir, port: 0, fsync: false });
try {
  const seeded = await seed(backend, { adminPassword: 'bench-password-1' });
  const user = client(backend.url, backend.anonKey);
  const signUp = await user.auth.signUp({
    email: 'bench@example.test',
    password: 'bench-password-1',
    options: { data: { invite_code: seeded.invitationCodes[0] } },
  });
  if (signUp.error) throw signUp.error;
  const userId = signUp.data.user!.id;
  const db = new pg.Pool({ ...backend.cluster.connection('postgres'), max: 2 });

  if (wanted('realtime_latency')) {
  // ---- realtime_latency ----
  const job = await db.query<{ id: string }>(
    `insert into public.jobs (owner_id, title, status) values ($1, 'bench', 'running') returning id`,
    [userId],
  );
  const jobId = job.rows[0]!.id;
  const sent = new Map<number, number>();
  const ours: number[] = [];
  let resolveAll: () => void = () => {};
  const allArrived = new Promise<void>((r) => (resolveAll = r));
  const channel = user
    .channel(`corvane:job:${jobId}`)
    .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'job_events', filter: `job_id=eq.${jobId}` },
      (p) => {
        const i = (p.new as { payload: { i: number } }).payload.i;
        ours.push(performance.now() - sent.get(i)!);
        if (ours.length === EVENTS) resolveAll();
      });
  await new Promise<void>((resolve) => channel.subscribe((s) => s === 'SUBSCRIBED' && resolve()));
  for (let i = 0; i < EVENTS; i++) {
    sent.set(i, performance.now());
    await db.query(`insert into public.job_events (job_id, kind, payload) values ($1, 'log', $2)`, [jobId, { i }]);
    // one event in flight at a time; a lost event fails the run instead of hanging it
    const deadline = performance.now() + 10_000;
    while (ours.length <= i) {
      if (performance.now() > deadline) throw new Error(`event ${i} never arrived`);
      await new Promise((r) => setTimeout(r, 0));
    }
  }
  await allArrived;

  const listener = new pg.Client(backend.cluster.connection('postgres'));
  await listener.connect();
  await listener.query('listen bench_baseline');
  const baseline: number[] = [];
  for (let i = 0; i < EVENTS; i++) {
    const got = new Promise<void>((r) => listener.once('notification', () => r()));
    const t0 = performance.now();
    await db.query(`select pg_notify('bench_baseline', $1)`, [String(i)]);
    await got;
    baseline.push(performance.now() - t0);
  }
  await listener.end();
  await user.removeAllChannels();
  const [o50, o99, b50, b99] = [quantile(ours, 0.5), quantile(ours, 0.99), quantile(baseline, 0.5), quantile(baseline, 0.99)];
  console.log(
    `bench realtime_latency: ${(o50 / b50).toFixed(2)}x (p50 ${ms(o50)}, p99 ${ms(o99)} vs LISTEN/NOTIFY p50 ${ms(b50)}, p99 ${ms(b99)})`,
  );

  }
  if (wanted('rest_overhead')) {
  // ---- rest_overhead ----
  await db.query(
    `insert into public.jobs (owner_id, title, instructions, options, created_at)
     select $1, 'job ' || g, repeat('instructions ', 20), '{"effort":"medium"}', now() - g * interval '1 minute'
       from generate_series(1, 520) g`,
    [userId],
  );
  const restTimes: number[] = [];
  const sqlTimes: number[] = [];
  for (let i = 0; i < REST_RUNS; i++) {
    let t0 = performance.now();
    const r = await user.from('jobs').select('*').eq('owner_id', userId).order('created_at', { ascending: false }).limit(500);
    restTimes.push(performance.now() - t0);
    if (r.error || r.data.length !== 500) throw r.error ?? new Error('expected 500 rows');
    t0 = performance.now();
    const s = await db.query(
      'select * from public.jobs where owner_id = $1 order by created_at desc limit 500',
      [userId],
    );
    sqlTimes.push(performance.now() - t0);
    if (s.rowCount !== 500) throw new Error('expected 500 rows');
  }
  const [r50, s50] = [quantile(restTimes, 0.5), quantile(sqlTimes, 0.5)];
  console.log(`bench rest_overhead: ${(r50 / s50).toFixed(2)}x (REST p50 ${ms(r50)} vs SQL p50 ${ms(s50)})`);
  }
  await db.end();
} finally {
  await backend.stop();
  rmSync(dir, { recursive: true, force: true });
}
