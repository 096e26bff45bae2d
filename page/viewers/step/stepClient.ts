// The page side of the STEP import: one fresh worker per file, handed a copy of the bytes (the
// cached bytes stay intact) and ended as soon as it answers, fails, or the caller gives up.
import type { MeshRecord, StepReply } from './stepProtocol';

export type StepWorkerFactory = () => Worker;

export const WORKER_FAILED = 'STEP worker failed';

const startStepWorker: StepWorkerFactory = () =>
  new Worker(new URL('./step.worker.ts', import.meta.url), { type: 'module' });

/**
 * The meshes of a STEP file. Aborting ends the worker at once and the promise never settles:
 * a caller that gave up has nothing left to tell.
 */
export function importStepModel(
  bytes: Uint8Array,
  signal?: AbortSignal,
  startWorker: StepWorkerFactory = startStepWorker,
): Promise<MeshRecord[]> {
  return new Promise<MeshRecord[]>((resolve, reject) => {
    if (signal?.aborted) return;
    const worker = startWorker();
    const end = () => {
      worker.onmessage = null;
      worker.onerror = null;
      signal?.removeEventListener('abort', end);
      worker.terminate();
    };
    signal?.addEventListener('abort', end);
    worker.onmessage = (event: MessageEvent<StepReply>) => {
      end();
      const reply = event.data;
      if (reply.ok) resolve(reply.meshes);
      else reject(new Error(reply.error));
    };
    worker.onerror = (event: ErrorEvent) => {
      event.preventDefault();
      end();
      reject(new Error(event.message || WORKER_FAILED));
    };
    const copy = bytes.slice();
    worker.postMessage(copy, [copy.buffer]);
  });
}
