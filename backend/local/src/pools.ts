// Connection pools that survive the database going away. A client whose connection
// breaks emits `error`; with no listener that event would end the process, so every
// client gets one the moment it connects, checked out or idle. The failed query itself
// still rejects, and the caller answers 503 (see pg-errors.ts).
import pg from 'pg';

export function createPool(config: pg.PoolConfig): pg.Pool {
  const pool = new pg.Pool({ connectionTimeoutMillis: 10_000, ...config });
  pool.on('connect', (client) => {
    client.on('error', () => {});
  });
  pool.on('error', () => {});
  return pool;
}
