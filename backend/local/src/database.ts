// Prepares the cluster the way a hosted project looks (roles, auth, storage, realtime
// publication), applies the schema of record as `postgres` (not a superuser, as on hosted
// projects), and runs work as a given caller.
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type pg from 'pg';
import type { Caller } from './identity.ts';

const here = path.dirname(fileURLToPath(import.meta.url));
export const MIGRATIONS_DIR = path.resolve(here, '..', '..', 'supabase', 'migrations');

export function quoteIdent(name: string): string {
  return '"' + name.replaceAll('"', '""') + '"';
}

export async function preparePlatform(pool: pg.Pool): Promise<void> {
  await pool.query(readFileSync(path.join(here, 'sql', 'platform.sql'), 'utf8'));
}

/**
 * Applies, in name order, each migration not applied yet, each in its own transaction,
 * as the `postgres` role: what it may not do on a hosted project fails here too.
 * `pool` is the cluster's superuser pool.
 */
export async function applyMigrations(pool: pg.Pool, dir = MIGRATIONS_DIR): Promise<string[]> {
  const applied: string[] = [];
  const files = readdirSync(dir)
    .filter((f) => f.endsWith('.sql'))
    .sort();
  for (const file of files) {
    const client = await pool.connect();
    try {
      await client.query('begin');
      await client.query('select pg_advisory_xact_lock(541100)');
      const done = await client.query('select 1 from local_backend.migrations where name = $1', [
        file,
      ]);
      if (done.rowCount === 0) {
        await client.query('set local role postgres');
        await client.query(readFileSync(path.join(dir, file), 'utf8'));
        await client.query('reset role');
        await client.query('insert into local_backend.migrations (name) values ($1)', [file]);
        applied.push(file);
      }
      await client.query('commit');
    } catch (err) {
      await client.query('rollback').catch(() => {});
      throw new Error(`migration ${file} failed: ${(err as Error).message}`, { cause: err });
    } finally {
      client.release();
    }
  }
  return applied;
}

/** Every table of the realtime publication reports its row changes to the dispatcher. */
export async function installChangeCapture(pool: pg.Pool): Promise<void> {
  const { rows } = await pool.query<{ schemaname: string; tablename: string }>(
    `select schemaname, tablename from pg_publication_tables where pubname = 'supabase_realtime'`,
  );
  for (const { schemaname, tablename } of rows) {
    await pool.query(
      `create or replace trigger local_backend_capture
         after insert or update or delete on ${quoteIdent(schemaname)}.${quoteIdent(tablename)}
         for each row execute function local_backend.capture_change()`,
    );
  }
}

const CALLER_ROLES: ReadonlySet<string> = new Set(['anon', 'authenticated', 'service_role']);

/**
 * Runs `work` in one transaction as the caller's database role with its claims set.
 * The pool's login role must be allowed to switch to the caller's role.
 */
export async function asCaller<T>(
  pool: pg.Pool,
  caller: Caller,
  work: (client: pg.PoolClient) => Promise<T>,
): Promise<T> {
  if (!CALLER_ROLES.has(caller.role)) throw new Error(`not a caller role: ${caller.role}`);
  const client = await pool.connect();
  let broken: unknown;
  try {
    await client.query('begin');
    await client.query(
      `select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)`,
      [caller.role, JSON.stringify(caller.claims)],
    );
    const result = await work(client);
    await client.query('commit');
    return result;
  } catch (err) {
    await client.query('rollback').catch((e: unknown) => (broken = e));
    throw err;
  } finally {
    // A connection that failed to roll back is not handed out again.
    client.release(broken instanceof Error ? broken : undefined);
  }
}
