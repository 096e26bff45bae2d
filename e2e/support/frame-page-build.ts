// Builds the page against a given backend into a temporary folder, for tests that run a
// throwaway backend on a random port (the page reads its backend settings at build time).
import { execFile } from 'node:child_process';
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { promisify } from 'node:util';
import { repoRoot } from './paths.ts';

const run = promisify(execFile);

export interface PageBuild {
  dir: string;
  remove(): Promise<void>;
}

export async function buildPageFor(backend: { url: string; anonKey: string }): Promise<PageBuild> {
  const dir = await mkdtemp(path.join(os.tmpdir(), 'corvane-page-'));
  await run('npx', ['vite', 'build', '--outDir', dir, '--emptyOutDir', '--logLevel', 'error'], {
    cwd: path.join(repoRoot, 'page'),
    env: {
      ...process.env,
      VITE_SUPABASE_URL: backend.url,
      VITE_SUPABASE_PUBLISHABLE_KEY: backend.anonKey,
    },
    maxBuffer: 16 * 1024 * 1024,
  });
  return { dir, remove: () => rm(dir, { recursive: true, force: true }) };
}
