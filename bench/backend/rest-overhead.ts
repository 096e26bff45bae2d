// rest_overhead: the page's job list (500 rows, newest first) through REST with
// supabase-js, against the same query in SQL with node-postgres (p50 of each).
import { performance } from 'node:perf_hooks';
import { seed } from '../../backend/local/src/seed.ts';
import { client, ms, quantile, report, signUp, startBenchBackend } from './harness.ts';

const RUNS = 60;

const backend = await startBenchBackend('here');
try {
  await seed(backend, { adminPassword: 'bench-password-1' });
  const service = client(backend.url, backend.serviceRoleKey);
  const user = await signUp(backend, service, 'rest@example.test', 'bench-password-1');
  const db = backend.sql();
  await db.query(
    `insert into public.jobs (owner_id, title, instructions, options, created_at)
     select $1, 'job ' || g, repeat('instructions ', 20), '{"effort":"medium"}', now() - g * interval '1 minute'
       from generate_series(1, 520) g`,
    [user.id],
  );
  const restTimes: number[] = [];
  const sqlTimes: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    let t0 = performance.now();
    const r = await user.client
      .from('jobs')
      .select('*')
      .eq('owner_id', user.id)
      .order('created_at', { ascending: false })
      .limit(500);
    restTimes.push(performance.now() - t0);
    if (r.error || r.data.length !== 500) throw r.error ?? new Error('expected 500 rows');
    t0 = performance.now();
    const s = await db.query(
      'select * from public.jobs where owner_id = $1 order by created_at desc limit 500',
      [user.id],
    );
    sqlTimes.push(performance.now() - t0);
    if (s.rowCount !== 500) throw new Error('expected 500 rows');
  }
  const [r50, s50] = [quantile(restTimes, 0.5), quantile(sqlTimes, 0.5)];
  report('rest_overhead', r50 / s50, `REST p50 ${ms(r50)}`, `SQL p50 ${ms(s50)}`);
} finally {
  await backend.stop();
}
