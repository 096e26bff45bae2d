// A throwaway local backend for the benchmarks. `serveForBench` starts one in this
// process; run as a script, it starts one in a process of its own (so that a benchmark's
// many clients do not share its event loop), prints one JSON line with what the clients
// need, and stops when its standard input closes (the benchmark ended or died).
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startBackend } from '../../backend/local/src/server.ts';

export interface BenchInfo {
  url: string;
  anonKey: string;
  serviceRoleKey: string;
  socketDir: string;
}

export async function serveForBench(): Promise<{ info: BenchInfo; stop: () => Promise<void> }> {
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
      failedSignInPerAccountAddress: roomy,
      failedSignInPerAccount: roomy,
      invitationChecksPerAddress: roomy,
    },
  });
  return {
    info: {
      url: backend.url,
      anonKey: backend.anonKey,
      serviceRoleKey: backend.serviceRoleKey,
      socketDir: backend.cluster.socketDir,
    },
    async stop() {
      await backend.stop();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const served = await serveForBench();
  console.log(JSON.stringify(served.info));
  let stopping = false;
  const stop = async () => {
    if (stopping) return;
    stopping = true;
    await served.stop();
    process.exit(0);
  };
  process.stdin.on('end', () => void stop());
  process.stdin.on('close', () => void stop());
  process.stdin.resume();
  for (const signal of ['SIGINT', 'SIGTERM'] as const) process.on(signal, () => void stop());
}
