// A throwaway PostgreSQL cluster prepared the way the local backend prepares its own (roles,
// auth, storage, publication), so that the schema read from it is exactly what the
// migrations produce on a hosted project's `public`.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type pg from 'pg';
import { applyMigrations, preparePlatform } from '../../backend/local/src/database.ts';
import { startCluster } from '../../backend/local/src/postgres.ts';

export interface ThrowawayDatabase {
  pool: pg.Pool;
  /** Stops PostgreSQL and removes the cluster's folder. */
  close(): Promise<void>;
}

/** Starts an empty cluster with the platform in place and, when given, the migrations applied. */
export async function startThrowawayDatabase(migrationsDir?: string): Promise<ThrowawayDatabase> {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'corvane-db-types-'));
  const remove = () => rmSync(dataDir, { recursive: true, force: true });
  let cluster: Awaited<ReturnType<typeof startCluster>>;
  try {
    cluster = await startCluster(dataDir);
  } catch (err) {
    remove();
    throw err;
  }
  const close = async () => {
    await cluster.stop();
    remove();
  };
  try {
    await preparePlatform(cluster.pool);
    if (migrationsDir) await applyMigrations(cluster.pool, migrationsDir);
  } catch (err) {
    await close();
    throw err;
  }
  return { pool: cluster.pool, close };
}
