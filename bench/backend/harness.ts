// What the backend benchmarks share: a throwaway backend (in this process, or in one of
// its own), clients, quantiles and the result line
// (`bench <name>: <ratio>x (<ours> vs <baseline>)`).
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import type { SupabaseClient } from '@supabase/supabase-js';
import pg from 'pg';
import { client } from '../../backend/local/tests/helpers.ts';
import { serveForBench, type BenchInfo } from './serve.ts';

export { client };

export interface BenchBackend {
  url: string;
  anonKey: string;
  serviceRoleKey: string;
  /** Connects as `postgres` (the owner of the tables, as a hosted project's SQL editor does). */
  sql(max?: number): pg.Pool;
  stop(): Promise<void>;
}

const here = path.dirname(fileURLToPath(import.meta.url));

function benchBackend(info: BenchInfo, stop: () => Promise<void>): BenchBackend {
  const pools: pg.Pool[] = [];
  return {
    ...info,
    sql(max = 2) {
      const pool = new pg.Pool({
        host: info.socketDir,
        user: 'postgres',
        database: 'postgres',
        max,
      });
      pools.push(pool);
      return pool;
    },
    async stop() {
      await Promise.all(pools.map((p) => p.end().catch(() => {})));
      await stop();
    },
  };
}

/**
 * `here`: the backend shares this process (and its event loop) with the clients, as the
 * latency benchmarks have always measured it; `apart`: it runs in a process of its own,
 * so that many clients' work does not slow it down.
 */
export async function startBenchBackend(where: 'here' | 'apart'): Promise<BenchBackend> {
  if (where === 'here') {
    const served = await serveForBench();
    return benchBackend(served.info, served.stop);
  }
  const child = spawn(
    path.join(here, '..', '..', 'node_modules', '.bin', 'tsx'),
    [path.join(here, 'serve.ts')],
    {
      stdio: ['pipe', 'pipe', 'inherit'],
    },
  );
  const line = await new Promise<string>((resolve, reject) => {
    let out = '';
    child.stdout!.on('data', (d: Buffer) => {
      out += d.toString();
      const end = out.indexOf('\n');
      if (end >= 0) resolve(out.slice(0, end));
    });
    child.once('exit', (code) => reject(new Error(`the benchmark backend exited (${code})`)));
  });
  return benchBackend(JSON.parse(line) as BenchInfo, async () => {
    const exited = new Promise((r) => child.once('exit', r));
    child.stdin!.end();
    await exited;
  });
}

/** A signed-up, signed-in account (the invitation made with the service role). */
export async function signUp(
  backend: BenchBackend,
  service: SupabaseClient,
  email: string,
  password: string,
) {
  const code = Array.from(
    { length: 10 },
    () => 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789'[Math.floor(Math.random() * 32)],
  ).join('');
  const invite = await service.from('invitations').insert({ code, max_uses: 1 });
  if (invite.error) throw invite.error;
  const c = client(backend.url, backend.anonKey);
  const { data, error } = await c.auth.signUp({
    email,
    password,
    options: { data: { invite_code: code } },
  });
  if (error || !data.user) throw error ?? new Error('no user');
  return { client: c, id: data.user.id };
}

export function quantile(values: number[], q: number): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))]!;
}

export const ms = (v: number) => `${v.toFixed(2)} ms`;

export function report(name: string, ratio: number, ours: string, baseline: string): void {
  console.log(`bench ${name}: ${ratio.toFixed(2)}x (${ours} vs ${baseline})`);
}
