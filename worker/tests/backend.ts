// A throwaway local backend with seed data, and signed-in clients for the tests' actors.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import ws from 'ws';
import { seed } from '../../backend/local/src/seed.ts';
import { startBackend } from '../../backend/local/src/server.ts';

export const ADMIN_PASSWORD = 'worker tests only';

export async function localBackend() {
  const dataDir = mkdtempSync(path.join(os.tmpdir(), 'corvane-worker-test-'));
  const backend = await startBackend({ dataDir, port: 0 });
  const seeded = await seed(backend, { adminPassword: ADMIN_PASSWORD });
  const clients: SupabaseClient[] = [];
  const open = () => {
    const client = createClient(backend.url, backend.anonKey, {
      auth: { persistSession: false, autoRefreshToken: false },
      realtime: { transport: ws as never },
    });
    clients.push(client);
    return client;
  };
  return {
    backend,
    seeded,
    async admin() {
      const client = open();
      const { error } = await client.auth.signInWithPassword({
        email: seeded.admin.email,
        password: ADMIN_PASSWORD,
      });
      if (error) throw error;
      return client;
    },
    async stop() {
      for (const client of clients) client.realtime.disconnect();
      await backend.stop();
      rmSync(dataDir, { recursive: true, force: true });
    },
  };
}
