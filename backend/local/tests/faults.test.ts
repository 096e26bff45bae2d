// The backend owns its PostgreSQL: it survives the database dying under traffic, never
// uses or leaves behind a postmaster it did not start, and keeps user data durable.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import pg from 'pg';
import { describe, expect, it } from 'vitest';
import { runningPostmaster, SUPERUSER } from '../src/postgres.ts';
import { startBackend } from '../src/server.ts';
import { startTestBackend } from './helpers.ts';

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));
const alive = (pid: number) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};
async function until(check: () => boolean | Promise<boolean>, ms: number, what: string) {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

describe('PostgreSQL dying under traffic', () => {
  it('requests answer 503 while it is away; it restarts and every captured change is delivered once', async () => {
    const t = await startTestBackend();
    try {
      const owner = await t.user('fault-owner');
      const worker = await t.worker('w-fault');
      const job = (
        await owner.client
          .from('jobs')
          .insert({ title: 'crash', target_worker_id: 'w-fault' })
          .select()
          .single()
      ).data!;
      await owner.client.rpc('submit_job', { p_job_id: job.id });
      expect((await worker.client.rpc('claim_job')).data).toHaveLength(1);

      const delivered: number[] = [];
      await new Promise<void>((resolve, reject) =>
        owner.client
          .channel(`corvane:job:${job.id}`)
          .on(
            'postgres_changes',
            {
              event: 'INSERT',
              schema: 'public',
              table: 'job_events',
              filter: `job_id=eq.${job.id}`,
            },
            (p) => delivered.push((p.new as { payload: { i?: number } | null }).payload?.i ?? -1),
          )
          .subscribe((s) =>
            s === 'SUBSCRIBED' ? resolve() : s === 'CHANNEL_ERROR' && reject(new Error(s)),
          ),
      );

      // A worker appends events without pause; each acknowledged one must reach the page.
      const acknowledged: number[] = [];
      const statuses = new Set<number>();
      const leaks: string[] = [];
      let next = 0;
      let running = true;
      const traffic = (async () => {
        while (running) {
          const i = next++;
          const r = await worker.client
            .from('job_events')
            .insert({ job_id: job.id, kind: 'log', payload: { i } });
          statuses.add(r.status);
          if (!r.error) acknowledged.push(i);
          else if (JSON.stringify(r.error).includes(t.backend.dataDir))
            leaks.push(JSON.stringify(r.error));
          if (r.error) await sleep(20);
        }
      })();
      await until(() => acknowledged.length >= 20, 20_000, 'traffic');

      // Changes committed just before the crash, while their delivery is still under way.
      await t.backend.cluster.pool.query(
        `insert into public.job_events (job_id, kind, payload)
         select $1, 'log', jsonb_build_object('i', 100000 + g) from generate_series(1, 50) g`,
        [job.id],
      );
      const pid = t.backend.cluster.pid()!;
      process.kill(pid, 'SIGKILL');
      await until(() => statuses.has(503), 20_000, 'a 503 while the database is away');
      await until(
        async () => {
          const p = t.backend.cluster.pid();
          return p !== null && p !== pid && (await fetch(`${t.backend.url}/health`)).status === 200;
        },
        30_000,
        'the restarted database',
      );
      const after = acknowledged.length;
      await until(() => acknowledged.length >= after + 20, 20_000, 'traffic after the restart');
      running = false;
      await traffic;

      const expected = [...acknowledged, ...Array.from({ length: 50 }, (_, k) => 100001 + k)];
      await until(
        () => expected.every((i) => delivered.includes(i)),
        20_000,
        'every change to arrive',
      );
      await sleep(300);
      expect(delivered.length).toBe(new Set(delivered).size);
      expect(leaks).toEqual([]);
      expect([...statuses].every((s) => s === 201 || s === 503)).toBe(true);
    } finally {
      await t.stop();
    }
  }, 120_000);
});

describe('the postmaster’s lifecycle', () => {
  it('a postmaster left running on the data folder is stopped, not used, and stop leaves none behind', async () => {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-backend-'));
    try {
      const first = await startBackend({ dataDir: dir, port: 0 });
      const pgData = first.cluster.pgData;
      await first.stop();
      // What a backend killed with SIGKILL used to leave behind: a postmaster nobody owns.
      const asPostgres = process.getuid?.() === 0 ? ['-u', 'postgres'] : [];
      const runner = asPostgres.length ? 'runuser' : '/usr/lib/postgresql/15/bin/postgres';
      const args = [
        ...(asPostgres.length ? [...asPostgres, '--', '/usr/lib/postgresql/15/bin/postgres'] : []),
        '-D',
        pgData,
        '-k',
        path.join(dir, 'socket'),
        '-c',
        'listen_addresses=',
      ];
      const orphan = spawn(runner, args, { stdio: 'ignore', detached: true });
      orphan.unref();
      await until(() => runningPostmaster(pgData) !== null, 20_000, 'the orphan postmaster');
      const orphanPid = runningPostmaster(pgData)!;

      const second = await startBackend({ dataDir: dir, port: 0 });
      const ours = second.cluster.pid()!;
      expect(ours).not.toBe(orphanPid);
      expect(alive(orphanPid)).toBe(false);
      expect(runningPostmaster(pgData)).toBe(ours);
      expect((await fetch(`${second.url}/health`)).status).toBe(200);
      await second.stop();
      expect(runningPostmaster(pgData)).toBeNull();
      expect(alive(ours)).toBe(false);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  }, 120_000);

  it('`make backend` runs with fsync on; a backend or its launcher killed with SIGKILL takes PostgreSQL along', async () => {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-backend-'));
    const pgData = path.join(dir, 'postgres');
    const env = { ...process.env };
    delete env.VITEST;
    delete env.CORVANE_PG_FSYNC;
    const launched: number[] = [];
    /** `tsx src/main.ts` as `make backend` runs it; tsx runs the backend in a child process. */
    const launch = async () => {
      const launcher = spawn(
        path.resolve('../../node_modules/.bin/tsx'),
        ['src/main.ts', '--data', dir, '--port', '0'],
        {
          env,
          stdio: ['ignore', 'pipe', 'pipe'],
        },
      );
      launched.push(launcher.pid!);
      let output = '';
      launcher.stdout!.on('data', (d: Buffer) => (output += d.toString()));
      launcher.stderr!.on('data', (d: Buffer) => (output += d.toString()));
      await until(
        () => /settings:/.test(output) || launcher.exitCode !== null,
        60_000,
        'the backend to start',
      );
      const postmaster = runningPostmaster(pgData);
      expect(postmaster, output).not.toBeNull();
      const stat = readFileSync(`/proc/${postmaster}/stat`, 'utf8');
      const backend = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      launched.push(backend);
      return { launcher, postmaster: postmaster!, backend };
    };
    try {
      const first = await launch();
      const db = new pg.Client({
        host: path.join(dir, 'socket'),
        user: SUPERUSER,
        database: 'postgres',
      });
      await db.connect();
      const fsync = await db.query('show fsync');
      await db.end();
      expect(fsync.rows).toEqual([{ fsync: 'on' }]);

      process.kill(first.backend, 'SIGKILL');
      await until(
        () => !alive(first.postmaster),
        20_000,
        'PostgreSQL to stop after its backend died',
      );

      const second = await launch();
      second.launcher.kill('SIGKILL');
      await until(
        () => !alive(second.backend) && !alive(second.postmaster),
        20_000,
        'the backend and PostgreSQL to stop after their launcher died',
      );
    } finally {
      for (const pid of launched) if (alive(pid)) process.kill(pid, 'SIGKILL');
      const left = runningPostmaster(pgData);
      if (left) spawnSync('kill', ['-9', String(left)]);
      rmSync(dir, { recursive: true, force: true });
    }
  }, 180_000);
});
