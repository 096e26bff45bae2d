// realtime_fanout: 200 open tabs (20 users × 10 sessions), each on the page's user
// channel (its jobs filtered on owner_id, all workers), while 100 changes a second land
// for BENCH_FANOUT_SECONDS (default 60): four in five update one user's job (10 tabs get
// it), one in five a worker's heartbeat (all 200 tabs get it). Every delivery is timed
// from the moment its change was sent; the p99 is set against a 250 ms budget. Lost,
// duplicated and misrouted deliveries are counted, and any of them fails the run.
// Each tab signs in with supabase-js (a session of its own) and then speaks the realtime
// protocol over its own socket as supabase-js does (join with the access token, heartbeat
// every 25 s), but without the client library's per-message work: 200 tabs are 200
// browsers, and in one process on two cores that work, not the backend, would be measured.
import { performance } from 'node:perf_hooks';
import WebSocket from 'ws';
import { seed } from '../../backend/local/src/seed.ts';
import { client, ms, quantile, report, signUp, startBenchBackend } from './harness.ts';

const USERS = 20;
const TABS_PER_USER = 10;
const PER_SECOND = 100;
const SECONDS = Number(process.env.BENCH_FANOUT_SECONDS ?? 60);
const BUDGET_MS = 250;
const PASSWORD = 'bench-password-1';

interface Tab {
  user: number;
  socket: WebSocket;
  /** change number → arrival time; repeats are counted apart */
  seen: Map<number, number>;
}

interface ChangeMessage {
  data: { table: string; record: Record<string, unknown> };
}

/** Opens a tab's socket and joins the user channel; `onChange` gets each postgres change. */
async function openTab(
  url: string,
  apiKey: string,
  token: string,
  userId: string,
  onChange: (m: ChangeMessage) => void,
) {
  const socket = new WebSocket(
    `${url.replace(/^http/, 'ws')}/realtime/v1/websocket?apikey=${apiKey}&vsn=2.0.0`,
  );
  await new Promise((resolve, reject) => {
    socket.once('open', resolve);
    socket.once('error', reject);
  });
  const topic = `realtime:corvane:user:${userId}`;
  const joined = new Promise<void>((resolve, reject) =>
    socket.on('message', (data) => {
      const [, ref, , event, payload] = JSON.parse(data.toString()) as [
        string,
        string,
        string,
        string,
        Record<string, unknown>,
      ];
      if (event === 'postgres_changes') onChange(payload as unknown as ChangeMessage);
      else if (event === 'phx_reply' && ref === '1') {
        if ((payload as { status: string }).status === 'ok') resolve();
        else reject(new Error(JSON.stringify(payload)));
      }
    }),
  );
  socket.send(
    JSON.stringify([
      '1',
      '1',
      topic,
      'phx_join',
      {
        config: {
          broadcast: { ack: false, self: false },
          presence: { key: '' },
          postgres_changes: [
            { event: '*', schema: 'public', table: 'jobs', filter: `owner_id=eq.${userId}` },
            { event: '*', schema: 'public', table: 'workers' },
          ],
        },
        access_token: token,
      },
    ]),
  );
  await joined;
  let ref = 1;
  const heartbeat = setInterval(
    () => socket.send(JSON.stringify([null, String(++ref), 'phoenix', 'heartbeat', {}])),
    25_000,
  );
  socket.once('close', () => clearInterval(heartbeat));
  return socket;
}

const backend = await startBenchBackend('apart');
try {
  await seed(backend, { adminPassword: PASSWORD });
  const service = client(backend.url, backend.serviceRoleKey);
  const db = backend.sql(6);
  await db.query(
    `insert into public.workers (id, name, status) values ('fanout-worker', 'Fanout', 'idle')`,
  );

  const users: { id: string; email: string; jobId: string }[] = [];
  for (let u = 0; u < USERS; u++) {
    const email = `fanout-${u}@example.test`;
    const { id } = await signUp(backend, service, email, PASSWORD);
    const job = await db.query<{ id: string }>(
      `insert into public.jobs (owner_id, title) values ($1, 'fanout') returning id`,
      [id],
    );
    users.push({ id, email, jobId: job.rows[0]!.id });
  }

  const tabs: Tab[] = [];
  let duplicated = 0;
  let misrouted = 0;
  const sentAt = new Map<number, number>();
  const changeOf = (row: Record<string, unknown>, field: string) => {
    const m = /^c(\d+)$/.exec(String(row[field] ?? ''));
    return m ? Number(m[1]) : null;
  };
  const expectedUser = (n: number): number | null => (n % 5 === 4 ? null : n % USERS);
  for (let u = 0; u < USERS; u++) {
    for (let k = 0; k < TABS_PER_USER; k++) {
      const c = client(backend.url, backend.anonKey);
      const { data, error } = await c.auth.signInWithPassword({
        email: users[u]!.email,
        password: PASSWORD,
      });
      if (error) throw error;
      const tab = { user: u, seen: new Map() } as Tab;
      const arrived = (n: number | null) => {
        if (n === null) return;
        const target = expectedUser(n);
        if (target !== null && target !== u) misrouted++;
        else if (tab.seen.has(n)) duplicated++;
        else tab.seen.set(n, performance.now());
      };
      tab.socket = await openTab(
        backend.url,
        backend.anonKey,
        data.session.access_token,
        users[u]!.id,
        (m) => arrived(changeOf(m.data.record, m.data.table === 'jobs' ? 'title' : 'version')),
      );
      tabs.push(tab);
    }
  }

  // The changes, paced by the clock rather than by their answers.
  const total = PER_SECOND * SECONDS;
  const started = performance.now();
  const pending: Promise<unknown>[] = [];
  for (let n = 0; n < total; n++) {
    const due = started + (n * 1000) / PER_SECOND;
    const wait = due - performance.now();
    if (wait > 0) await new Promise((r) => setTimeout(r, wait));
    sentAt.set(n, performance.now());
    const user = expectedUser(n);
    pending.push(
      user === null
        ? db.query(`update public.workers set version = $1 where id = 'fanout-worker'`, [`c${n}`])
        : db.query(`update public.jobs set title = $1 where id = $2`, [
            `c${n}`,
            users[user]!.jobId,
          ]),
    );
  }
  await Promise.all(pending);
  const sendSeconds = (performance.now() - started) / 1000;
  // stragglers
  const expectedTotal = tabs.reduce((sum, tab) => {
    let count = 0;
    for (let n = 0; n < total; n++)
      if (expectedUser(n) === null || expectedUser(n) === tab.user) count++;
    return sum + count;
  }, 0);
  const deadline = performance.now() + 10_000;
  const received = () => tabs.reduce((sum, tab) => sum + tab.seen.size, 0);
  while (received() < expectedTotal && performance.now() < deadline)
    await new Promise((r) => setTimeout(r, 50));

  const latencies: number[] = [];
  for (const tab of tabs) for (const [n, at] of tab.seen) latencies.push(at - sentAt.get(n)!);
  const lost = expectedTotal - latencies.length;
  for (const tab of tabs) tab.socket.terminate();
  const [p50, p99] = [quantile(latencies, 0.5), quantile(latencies, 0.99)];
  report(
    'realtime_fanout',
    p99 / BUDGET_MS,
    `p99 ${ms(p99)}, p50 ${ms(p50)}; ${total} changes in ${sendSeconds.toFixed(1)} s to ${tabs.length} tabs, ` +
      `${latencies.length} deliveries, lost ${lost}, duplicated ${duplicated}, misrouted ${misrouted}`,
    `${BUDGET_MS} ms p99 budget`,
  );
  if (lost || duplicated || misrouted) process.exitCode = 1;
} finally {
  await backend.stop();
}
