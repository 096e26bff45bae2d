// A throwaway local backend for a benchmark, in a process of its own so that the
// benchmark's clients do not share its event loop. Prints one JSON line with what the
// clients need, and stops when its standard input closes (the benchmark ended or died).
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startBackend } from '../src/server.ts';

const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-'));
const roomy = { burst: 1_000_000, perHour: 1_000_000 };
const backend = await startBackend({
  dataDir: dir,
  port: 0,
  // a throwaway cluster: durability costs nothing to measure here
  fsync: false,
  // the benchmarks sign in hundreds of tabs from one address
  rateLimits: {
    signInPerAddress: roomy,
    failedSignInPerEmail: roomy,
    invitationChecksPerAddress: roomy,
  },
});
console.log(
  JSON.stringify({
    url: backend.url,
    anonKey: backend.anonKey,
    serviceRoleKey: backend.serviceRoleKey,
    socketDir: backend.cluster.socketDir,
  }),
);
let stopping = false;
const stop = async () => {
  if (stopping) return;
  stopping = true;
  await backend.stop();
  rmSync(dir, { recursive: true, force: true });
  process.exit(0);
};
process.stdin.on('end', () => void stop());
process.stdin.on('close', () => void stop());
process.stdin.resume();
for (const signal of ['SIGINT', 'SIGTERM'] as const) process.on(signal, () => void stop());
