// The test build of the page: built once per test run (by the global setup) into its own
// folder, with the backend setting read at run time from the host document instead of being
// fixed at build time, so one build serves every throwaway backend of the tests.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import path from 'node:path';
import { inject } from 'vitest';
import { repoRoot } from './paths.ts';

const run = promisify(execFile);

export const testPageDir = path.join(repoRoot, 'build', 'e2e-page');

export async function buildTestPage(): Promise<void> {
  await run(
    'npx',
    ['vite', 'build', '--outDir', testPageDir, '--emptyOutDir', '--logLevel', 'error'],
    {
      cwd: path.join(repoRoot, 'page'),
      // The test runner sets NODE_ENV=test, which would make this a development build (React's
      // checks, components mounted twice): the tests check the build users get.
      env: { ...process.env, NODE_ENV: 'production', VITE_RUNTIME_BACKEND: '1' },
      maxBuffer: 16 * 1024 * 1024,
    },
  );
}

/** The folder of the test build, as the global setup provided it. */
export function builtTestPage(): string {
  return inject('testPageDir');
}

declare module 'vitest' {
  export interface ProvidedContext {
    testPageDir: string;
  }
}
