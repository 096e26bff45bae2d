// Runs a private PostgreSQL 15 cluster inside the backend's data folder.
// The cluster listens only on a Unix socket in that folder, so several backends
// (a developer's and a test run's) never compete for a TCP port.
import { spawn, spawnSync, type ChildProcess } from 'node:child_process';
import { chownSync, existsSync, mkdirSync } from 'node:fs';
import path from 'node:path';
import pg from 'pg';

const PG_BIN = process.env.CORVANE_PG_BIN ?? '/usr/lib/postgresql/15/bin';

export interface Cluster {
  socketDir: string;
  database: string;
  pool: pg.Pool;
  stop(): Promise<void>;
}

/** PostgreSQL refuses to run as root: when we are root, the cluster runs as `postgres`. */
function runAsUser(): { uid: number; gid: number } | null {
  if (process.getuid?.() !== 0) return null;
  const id = spawnSync('id', ['-u', 'postgres'], { encoding: 'utf8' });
  const gid = spawnSync('id', ['-g', 'postgres'], { encoding: 'utf8' });
  if (id.status !== 0) throw new Error('running as root needs the "postgres" system user');
  return {
    uid: Number(id.stdout.trim()),
    gid: Number(gid.stdout.trim()),
  };
}

export async function startCluster(dataDir: string): Promise<Cluster> {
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
    const args = ['-D', pgData, '-U', 'postgres', '--auth=trust', '--encoding=UTF8',
      '--locale=C.UTF-8'];
    const r = spawnSync(path.join(PG_BIN, 'initdb'), args, { encoding: 'utf8', ...user });
    if (r.status !== 0) throw new Error(`initdb failed: ${r.stderr || r.stdout}`);
  }

  const args = ['-D', pgData, '-k', socketDir, '-c', 'listen_addresses=', '-c', 'fsync=off',
    '-c', 'max_connections=200'];
  const server: ChildProcess = spawn(path.join(PG_BIN, 'postgres'), args, {
    stdio: ['ignore', 'ignore', 'pipe'],
    ...user,
  });
  let log = '';
  server.stderr?.on('data', (d: Buffer) => {
    log = (log + d.toString()).slice(-4000);
  });
  const exited = new Promise<void>((resolve) => server.once('exit', () => resolve()));

  const pool = new pg.Pool({ host: socketDir, user: 'postgres', database: 'postgres', max: 20 });
  // An idle connection that the server closes (at shutdown) must not end the process.
  pool.on('error', () => {});
  const deadline = Date.now() + 30_000;
  for (;;) {
    try {
      await pool.query('select 1');
      break;
    } catch (err) {
      if (server.exitCode !== null || Date.now() > deadline) {
        await pool.end().catch(() => {});
        throw new Error(`postgres did not start: ${String(err)}\n${log}`);
      }
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  return {
    socketDir,
    database: 'postgres',
    pool,
    async stop() {
      await pool.end().catch(() => {});
      if (server.exitCode === null) {
        server.kill('SIGINT'); // fast shutdown
        await exited;
      }
    },
  };
}
