import { spawn, spawnSync } from 'node:child_process';
import {
  chownSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  statSync,
} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import pg from 'pg';
import { afterAll, describe, expect, it } from 'vitest';
import { MIGRATIONS_DIR } from '../src/database.ts';
import { hashPassword } from '../src/passwords.ts';
import { runningPostmaster, stopPostmaster } from '../src/postgres.ts';
import { DEVELOPMENT_PUBLISHABLE_KEY } from '../src/settings.ts';
import { startBackend, type Backend } from '../src/server.ts';
import { client } from './helpers.ts';

const here = path.dirname(fileURLToPath(import.meta.url));
const PG_BIN = '/usr/lib/postgresql/15/bin';

describe('local backend', () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-backend-'));
  let backend: Backend | undefined;

  afterAll(async () => {
    await backend?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  it('creates its own cluster and answers a health request', async () => {
    backend = await startBackend({ dataDir: dir, port: 0 });
    const res = await fetch(`${backend.url}/health`);
    expect(res.status).toBe(200);
    expect(await res.json()).toEqual({ status: 'ok' });
    const { rows } = await backend.cluster.pool.query<{ v: string }>(
      "select current_setting('server_version_num') as v",
    );
    expect(Number(rows[0]!.v)).toBeGreaterThanOrEqual(150000);
  }, 60_000);

  it('writes its settings for its owner only, with the development key and its own service key', async () => {
    const file = path.join(dir, 'settings.json');
    expect(statSync(file).mode & 0o777).toBe(0o600);
    const settings = JSON.parse(readFileSync(file, 'utf8'));
    expect(settings).toMatchObject({ url: backend!.url, anonKey: DEVELOPMENT_PUBLISHABLE_KEY });
    expect(DEVELOPMENT_PUBLISHABLE_KEY).toHaveLength(46);
    expect(statSync(path.join(dir, 'jwt-secret')).mode & 0o777).toBe(0o600);
    // the service-role key is signed with this folder's own secret, never a built-in value
    const other = mkdtempSync(path.join(os.tmpdir(), 'corvane-backend-'));
    const second = await startBackend({ dataDir: other, port: 0 });
    try {
      expect(second.serviceRoleKey).not.toBe(backend!.serviceRoleKey);
      const res = await fetch(`${second.url}/rest/v1/jobs`, {
        headers: { apikey: second.anonKey, authorization: `Bearer ${backend!.serviceRoleKey}` },
      });
      expect(res.status).toBe(401);
    } finally {
      await second.stop();
      rmSync(other, { recursive: true, force: true });
    }
  }, 60_000);

  it('a data folder made before the hosted roles keeps its accounts and jobs and is brought into line', async () => {
    const old = mkdtempSync(path.join(os.tmpdir(), 'corvane-backend-'));
    const pgData = path.join(old, 'postgres');
    try {
      await makeOldCluster(old);
      const upgraded = await startBackend({ dataDir: old, port: 0 });
      try {
        const c = client(upgraded.url, upgraded.anonKey);
        expect(
          (
            await c.auth.signInWithPassword({
              email: 'kept@example.test',
              password: 'kept password',
            })
          ).error,
        ).toBeNull();
        expect((await c.from('jobs').select('title')).data).toEqual([{ title: 'kept job' }]);
        const roles = await upgraded.cluster.pool.query(
          `select rolname, rolsuper from pg_roles where rolname in ('postgres', 'supabase_admin') order by 1`,
        );
        expect(roles.rows).toEqual([
          { rolname: 'postgres', rolsuper: false },
          { rolname: 'supabase_admin', rolsuper: true },
        ]);
        const owners = await upgraded.cluster.pool.query(
          `select distinct n.nspname as schema, pg_get_userbyid(c.relowner) as owner
             from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where n.nspname in ('public', 'auth', 'storage') and c.relkind = 'r' order by 1`,
        );
        expect(owners.rows).toEqual([
          { schema: 'auth', owner: 'supabase_auth_admin' },
          { schema: 'public', owner: 'postgres' },
          { schema: 'storage', owner: 'supabase_storage_admin' },
        ]);
        const definers = await upgraded.cluster.pool.query(
          `select distinct pg_get_userbyid(p.proowner) as owner from pg_proc p
            where p.pronamespace = 'public'::regnamespace and p.prosecdef`,
        );
        expect(definers.rows).toEqual([{ owner: 'postgres' }]);
        const applied = await upgraded.cluster.pool.query(
          `select count(*)::int as n from local_backend.migrations`,
        );
        expect(applied.rows[0].n).toBe(readdirSync(MIGRATIONS_DIR).length);
      } finally {
        await upgraded.stop();
      }
    } finally {
      const left = runningPostmaster(pgData);
      if (left) await stopPostmaster(left);
      rmSync(old, { recursive: true, force: true });
    }
  }, 120_000);
});

/** A data folder as earlier versions made it: the cluster's superuser is `postgres` and owns everything. */
async function makeOldCluster(dir: string): Promise<void> {
  const pgData = path.join(dir, 'postgres');
  const socketDir = path.join(dir, 'socket');
  const root = process.getuid?.() === 0;
  const as = (cmd: string, args: string[]): [string, string[]] =>
    root ? ['runuser', ['-u', 'postgres', '--', cmd, ...args]] : [cmd, args];
  for (const d of [dir, pgData, socketDir]) {
    mkdirSync(d, { recursive: true, mode: 0o700 });
    if (root)
      chownSync(
        d,
        Number(spawnSync('id', ['-u', 'postgres']).stdout),
        Number(spawnSync('id', ['-g', 'postgres']).stdout),
      );
  }
  const init = spawnSync(
    ...as(`${PG_BIN}/initdb`, [
      '-D',
      pgData,
      '-U',
      'postgres',
      '--auth=trust',
      '--no-sync',
      '--locale=C.UTF-8',
    ]),
  );
  expect(init.status, String(init.stderr)).toBe(0);
  spawn(
    ...as(`${PG_BIN}/postgres`, [
      '-D',
      pgData,
      '-k',
      socketDir,
      '-c',
      'listen_addresses=',
      '-c',
      'fsync=off',
    ]),
    {
      stdio: 'ignore',
      detached: true,
    },
  ).unref();
  let db: pg.Client;
  for (let i = 0; ; i++) {
    db = new pg.Client({ host: socketDir, user: 'postgres', database: 'postgres' });
    try {
      await db.connect();
      break;
    } catch (err) {
      if (i > 200) throw err;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  await db.query(
    readFileSync(path.join(here, 'fixtures', 'platform-before-hosted-roles.sql'), 'utf8'),
  );
  for (const file of readdirSync(MIGRATIONS_DIR)
    .filter((f) => f <= '20250101000700_storage.sql')
    .sort()) {
    await db.query(readFileSync(path.join(MIGRATIONS_DIR, file), 'utf8'));
    await db.query('insert into local_backend.migrations (name) values ($1)', [file]);
  }
  const user = await db.query<{ id: string }>(
    `insert into auth.users (email, encrypted_password, email_confirmed_at, raw_app_meta_data)
     values ('kept@example.test', $1, now(), '{"provider":"email","providers":["email"],"role":"admin"}') returning id`,
    [await hashPassword('kept password')],
  );
  await db.query(`insert into public.jobs (owner_id, title) values ($1, 'kept job')`, [
    user.rows[0]!.id,
  ]);
  await db.end();
  await stopPostmaster(runningPostmaster(pgData)!);
}
