// Runs the demo worker in the test process against a local backend, under its own account.
import { provisionWorkerAccount } from '../../worker/src/account.ts';
import { startWorker, type RunningWorker } from '../../worker/src/worker.ts';

export async function runDemoWorker(
  backend: { url: string; anonKey: string; serviceRoleKey: string },
  stepMs: number,
): Promise<RunningWorker> {
  const credentials = await provisionWorkerAccount(
    backend.url,
    backend.serviceRoleKey,
    'demo-worker',
  );
  return startWorker({
    url: backend.url,
    anonKey: backend.anonKey,
    ...credentials,
    workerId: 'demo-worker',
    name: 'Demo worker',
    stepMs,
    pollMs: 300,
    log: () => {},
  });
}
