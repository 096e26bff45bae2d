// Runs a private PostgreSQL 15 cluster inside the backend's data folder and owns its
// whole life: a postmaster left behind by an earlier run is stopped before ours starts,
// ours is checked to be the one answering, it is restarted when it dies under us, and a
// watchdog stops it when this process dies without stopping it (kill -9).
// The cluster listens only on a Unix socket in that folder, so several backends (a
// developer's and a test run's) never compete for a TCP port.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { EventEmitter } from 'node:events';
import { chownSync, existsSync, mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import pg from 'pg';
import { createPool } from './pools.ts';

const PG_BIN = process.env.CORVANE_PG_BIN ?? '/usr/lib/postgresql/15/bin';
/** The cluster's superuser, as on hosted projects; the services never log in as it. */
export const SUPERUSER = 'supabase_admin';

export interface ClusterOptions {
  /** Flush writes to disk (crash safety of the data); off only for throwaway test clusters. */
  fsync: boolean;
}

export interface Cluster {
  socketDir: string;
  database: string;
  /** The data directory of the cluster. */
  pgData: string;
  /** A superuser pool for set-up and tooling; requests never run on it. */
  pool: pg.Pool;
  /** The postmaster's pid, or null while it is down. */
  pid(): number | null;
  /** Connection settings for `user` on this cluster. */
  connection(user: string): pg.ClientConfig;
  /** `down` when the postmaster died under us, `up` when a new one answers again. */
  events: EventEmitter<{ down: []; up: [] }>;
  stop(): Promise<void>;
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** PostgreSQL refuses to run as root: when we are root, the cluster runs as `postgres`. */
function runAsUser(): { uid: number; gid: number } | null {
  if (process.getuid?.() !== 0) return null;
  const id = spawnSync('id', ['-u', 'postgres'], { encoding: 'utf8' });
  const gid = spawnSync('id', ['-g', 'postgres'], { encoding: 'utf8' });
  if (id.status !== 0) throw new Error('running as root needs the "postgres" system user');
  return { uid: Number(id.stdout.trim()), gid: Number(gid.stdout.trim()) };
}

function alive(pid: number): boolean {
  try {
    process.kill(pid, 0);
    return true;
  } catch (err) {
    return (err as NodeJS.ErrnoException).code === 'EPERM';
  }
}

/** The postmaster named by the data directory's pid file, when one runs on it. */
export function runningPostmaster(pgData: string): number | null {
  let text: string;
  try {
    text = readFileSync(path.join(pgData, 'postmaster.pid'), 'utf8');
  } catch {
    return null;
  }
  const [pidLine, dirLine] = text.split('\n');
  const pid = Number(pidLine);
  if (!Number.isInteger(pid) || pid <= 0 || !alive(pid)) return null;
  // The pid may have been reused by an unrelated process since the file was written.
  try {
    const cmdline = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
    if (!cmdline.includes('postgres')) return null;
  } catch {
    return null;
  }
  return path.resolve(dirLine ?? '') === path.resolve(pgData) ? pid : null;
}

async function waitGone(pid: number, ms: number): Promise<boolean> {
  const end = Date.now() + ms;
  while (alive(pid)) {
    if (Date.now() > end) return false;
    await sleep(50);
  }
  return true;
}

/** Stops a postmaster: fast shutdown, then immediate, then kill. */
export async function stopPostmaster(pid: number): Promise<void> {
  for (const [signal, ms] of [
    ['SIGINT', 15_000],
    ['SIGQUIT', 5_000],
    ['SIGKILL', 5_000],
  ] as const) {
    try {
      process.kill(pid, signal);
    } catch {
      return;
    }
    if (await waitGone(pid, ms)) return;
  }
  throw new Error(`postgres (pid ${pid}) did not stop`);
}

/** Clusters made before the hosted roles existed have `postgres` as their superuser. */
async function renameOldSuperuser(socketDir: string): Promise<void> {
  const as = (user: string) => new pg.Client({ host: socketDir, user, database: 'postgres' });
  const old = as('postgres');
  await old.connect();
  try {
    const { rows } = await old.query<{ rolsuper: boolean }>(
      `select rolsuper from pg_roles where rolname = 'postgres'`,
    );
    if (!rows[0]?.rolsuper) throw new Error(`the cluster has no "${SUPERUSER}" role`);
    await old.query(`create role corvane_role_upgrade superuser login`);
  } finally {
    await old.end();
  }
  const helper = as('corvane_role_upgrade');
  await helper.connect();
  try {
    await helper.query(`alter role postgres rename to ${SUPERUSER}`);
  } finally {
    await helper.end();
  }
  const admin = as(SUPERUSER);
  await admin.connect();
  await admin.query('drop role corvane_role_upgrade').finally(() => admin.end());
}

export async function startCluster(
  dataDir: string,
  options: ClusterOptions = { fsync: true },
): Promise<Cluster> {
  const user = runAsUser();
  const pgData = path.join(dataDir, 'postgres');
  const socketDir = path.join(dataDir, 'socket');
  for (const dir of [dataDir, socketDir]) {
    mkdirSync(dir, { recursive: true, mode: 0o700 });
    if (user) chownSync(dir, user.uid, user.gid);
  }

  if (!existsSync(path.join(pgData, 'PG_VERSION'))) {
    mkdirSync(pgData, { recursive: true, mode: 0o700 });
    if (user) chownSync(pgData, user.uid, user.gid);
    const args = [
      '-D',
      pgData,
      '-U',
      SUPERUSER,
      '--auth=trust',
      '--encoding=UTF8',
      '--locale=C.UTF-8',
    ];
    if (!options.fsync) args.push('--no-sync');
    const r = spawnSync(path.join(PG_BIN, 'initdb'), args, { encoding: 'utf8', ...user });
    if (r.status !== 0) throw new Error(`initdb failed: ${r.stderr || r.stdout}`);
  }

  // A postmaster that an earlier run left behind (its backend was killed) is not ours:
  // it may run with other settings, and stopping ours would leave it running.
  const orphan = runningPostmaster(pgData);
  if (orphan !== null) {
    console.error(
      `local backend: stopping PostgreSQL left running by an earlier start (pid ${orphan})`,
    );
    await stopPostmaster(orphan);
  }

  const events = new EventEmitter<{ down: []; up: [] }>();
  let server: ChildProcess | null = null;
  let watchdog: ChildProcess | null = null;
  let stopping = false;
  let supervising = false;
  let log = '';

  const launch = (): ChildProcess => {
    const args = [
      '-D',
      pgData,
      '-k',
      socketDir,
      '-c',
      'listen_addresses=',
      '-c',
      `fsync=${options.fsync ? 'on' : 'off'}`,
      '-c',
      'max_connections=200',
    ];
    // Its own process group: a Ctrl-C in the terminal reaches us, and we stop it in order.
    const child = spawn(path.join(PG_BIN, 'postgres'), args, {
      stdio: ['ignore', 'ignore', 'pipe'],
      detached: true,
      ...user,
    });
    child.stderr?.on('data', (d: Buffer) => {
      log = (log + d.toString()).slice(-4000);
    });
    child.on('error', (err) => {
      log += `\n${err.message}`;
    });
    // The watchdog holds a pipe from us; when this process dies the pipe closes and the
    // watchdog asks the postmaster for a fast shutdown.
    const dog = spawn('sh', ['-c', 'read -r _; kill -INT "$0" 2>/dev/null', String(child.pid)], {
      stdio: ['pipe', 'ignore', 'ignore'],
      detached: true,
    });
    dog.on('error', () => {});
    dog.stdin?.on('error', () => {});
    dog.unref();
    watchdog = dog;
    child.once('exit', () => {
      if (watchdog === dog) watchdog = null;
      dog.kill('SIGKILL');
      if (server === child) server = null;
      if (supervising && !stopping) void restart();
    });
    return child;
  };

  const pool = createPool({ host: socketDir, user: SUPERUSER, database: 'postgres', max: 4 });

  /** Waits until our postmaster answers; fails if it exits or another one answers. */
  const answered = async (child: ChildProcess, ms: number): Promise<void> => {
    const deadline = Date.now() + ms;
    for (;;) {
      if (child.exitCode !== null || child.signalCode !== null) {
        throw new Error(`postgres exited while starting:\n${log}`);
      }
      try {
        await pool.query('select 1');
        // The answer must come from the postmaster we started.
        if (runningPostmaster(pgData) !== child.pid) {
          throw new Error('a PostgreSQL that this backend did not start answers on its socket');
        }
        return;
      } catch (err) {
        const text = String((err as Error).message);
        if (text.includes(`role "${SUPERUSER}" does not exist`)) {
          await renameOldSuperuser(socketDir);
          continue;
        }
        if (text.startsWith('a PostgreSQL that') || Date.now() > deadline) {
          throw new Error(`postgres did not start: ${text}\n${log}`, { cause: err });
        }
        await sleep(50);
      }
    }
  };

  let restarting: Promise<void> | null = null;
  const restart = (): Promise<void> => {
    restarting ??= (async () => {
      events.emit('down');
      console.error('local backend: PostgreSQL stopped unexpectedly; restarting it');
      for (let delay = 200; !stopping; delay = Math.min(delay * 2, 5000)) {
        await sleep(delay);
        if (stopping) return;
        // Backends of the dead postmaster may still hold its shared memory for a moment.
        const child = launch();
        server = child;
        try {
          await answered(child, 30_000);
          console.error('local backend: PostgreSQL is running again');
          events.emit('up');
          return;
        } catch {
          if (child.exitCode === null && child.signalCode === null) child.kill('SIGINT');
        }
      }
    })().finally(() => {
      restarting = null;
    });
    return restarting;
  };

  const first = launch();
  server = first;
  try {
    await answered(first, 30_000);
  } catch (err) {
    stopping = true;
    await pool.end().catch(() => {});
    if (first.exitCode === null && first.signalCode === null) await stopPostmaster(first.pid!);
    throw err;
  }
  supervising = true;

  return {
    socketDir,
    database: 'postgres',
    pgData,
    pool,
    pid: () => server?.pid ?? null,
    connection: (name) => ({ host: socketDir, user: name, database: 'postgres' }),
    events,
    async stop() {
      stopping = true;
      await restarting;
      await pool.end().catch(() => {});
      watchdog?.kill('SIGKILL');
      const pid = server?.pid ?? runningPostmaster(pgData);
      if (pid) await stopPostmaster(pid);
    },
  };
}
