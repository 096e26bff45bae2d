// A worker's status as the views judge it: what it reports, unless its last heartbeat is older
// than 90 seconds (or missing), which makes it offline.
import { WORKER_STATUSES, type Worker, type WorkerStatus } from './rows';

export const HEARTBEAT_TIMEOUT_MS = 90_000;

function isWorkerStatus(status: string): status is WorkerStatus {
  return (WORKER_STATUSES as readonly string[]).includes(status);
}

export function effectiveWorkerStatus(worker: Worker, now: number): WorkerStatus {
  if (!worker.last_heartbeat_at) return 'offline';
  const beat = Date.parse(worker.last_heartbeat_at);
  if (Number.isNaN(beat) || now - beat > HEARTBEAT_TIMEOUT_MS) return 'offline';
  return isWorkerStatus(worker.status) ? worker.status : 'offline';
}
