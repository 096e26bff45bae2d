import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { startBackend, type Backend } from '../src/server.ts';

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
});
