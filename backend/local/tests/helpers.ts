// A throwaway backend per test file, with clients for the usual actors.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import ws from 'ws';
import { seed, invitationCode, type SeedResult } from '../src/seed.ts';
import { startBackend, type Backend, type BackendOptions } from '../src/server.ts';

export interface TestBackend {
  backend: Backend;
  seeded: SeedResult;
  service: SupabaseClient;
  anon(): SupabaseClient;
  /** Signs up through the invitation path and returns a signed-in client. */
  user(name: string): Promise<{ client: SupabaseClient; id: string; email: string }>;
  /** Another signed-in client (a second tab or device) of an account made by `user`. */
  signIn(email: string): Promise<SupabaseClient>;
  admin(): Promise<{ client: SupabaseClient; id: string }>;
  /** An account bound to `workerId`, with its `workers` row registered. */
  worker(
    workerId: string,
    row?: Record<string, unknown>,
  ): Promise<{ client: SupabaseClient; id: string }>;
  newCode(fields?: Record<string, unknown>): Promise<string>;
  stop(): Promise<void>;
}

export function client(url: string, key: string): SupabaseClient {
  return createClient(url, key, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: ws as never },
  });
}

const PASSWORD = 'correct horse battery';

/** Tests sign many accounts up from one address; only the throttling tests keep the real limits. */
const ROOMY_LIMITS = {
  signInPerAddress: { burst: 10_000, perHour: 1_000_000 },
  invitationChecksPerAddress: { burst: 10_000, perHour: 1_000_000 },
};

export async function startTestBackend(
  options: Partial<BackendOptions> = {},
): Promise<TestBackend> {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-backend-'));
  const backend = await startBackend({
    dataDir: dir,
    port: 0,
    ...options,
    rateLimits: { ...ROOMY_LIMITS, ...options.rateLimits },
  });
  const seeded = await seed(backend, { adminPassword: PASSWORD });
  const service = client(backend.url, backend.serviceRoleKey);
  const opened: SupabaseClient[] = [];
  const open = () => {
    const c = client(backend.url, backend.anonKey);
    opened.push(c);
    return c;
  };
  let counter = 0;

  const t: TestBackend = {
    backend,
    seeded,
    service,
    anon: open,
    async newCode(fields = {}) {
      const code = invitationCode();
      const { error } = await service.from('invitations').insert({ code, max_uses: 1, ...fields });
      if (error) throw error;
      return code;
    },
    async user(name) {
      const email = `${name}-${++counter}@example.test`;
      const c = open();
      const code = await t.newCode();
      const { data, error } = await c.auth.signUp({
        email,
        password: PASSWORD,
        options: { data: { invite_code: code, display_name: name } },
      });
      if (error || !data.session) throw error ?? new Error('no session');
      return { client: c, id: data.user!.id, email };
    },
    async signIn(email) {
      const c = open();
      const { error } = await c.auth.signInWithPassword({ email, password: PASSWORD });
      if (error) throw error;
      return c;
    },
    async admin() {
      const c = open();
      const { data, error } = await c.auth.signInWithPassword({
        email: seeded.admin.email,
        password: PASSWORD,
      });
      if (error) throw error;
      return { client: c, id: data.user.id };
    },
    async worker(workerId, row = {}) {
      const email = `worker-${workerId}-${++counter}@example.test`;
      const { error } = await service.auth.admin.createUser({
        email,
        password: PASSWORD,
        email_confirm: true,
        app_metadata: { role: 'worker', worker_id: workerId },
      });
      if (error) throw error;
      const c = open();
      const signIn = await c.auth.signInWithPassword({ email, password: PASSWORD });
      if (signIn.error) throw signIn.error;
      const reg = await c.from('workers').upsert({
        id: workerId,
        name: workerId,
        status: 'idle',
        last_heartbeat_at: new Date().toISOString(),
        engines: ['claude-code'],
        capabilities: { builtin_agents: ['talvor'] },
        ...row,
      });
      if (reg.error) throw reg.error;
      return { client: c, id: signIn.data.user.id };
    },
    async stop() {
      for (const c of opened) await c.removeAllChannels();
      await service.removeAllChannels();
      await backend.stop();
      rmSync(dir, { recursive: true, force: true });
    },
  };
  return t;
}
