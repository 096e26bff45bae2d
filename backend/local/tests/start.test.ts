import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { DEVELOPMENT_PUBLISHABLE_KEY } from '../src/settings.ts';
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
});
