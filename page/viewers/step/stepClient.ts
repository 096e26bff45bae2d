// The page side of the STEP import: one fresh worker per file, handed a copy of the importer's
// WebAssembly and a copy of the bytes (the cached bytes stay intact), and ended as soon as it
// answers, fails, or the caller gives up. The page reads the WebAssembly through its asset
// loader, which inside the shell is many times faster than a worker's own fetch; the buffer it
// gives there cannot be transferred, so its copy is.
import wasmUrl from 'occt-import-js/dist/occt-import-js.wasm?url';
import { loadPageAsset } from '../../shell/pageAsset';
import type { MeshRecord, StepReply, StepRequest } from './stepProtocol';

export type StepWorkerFactory = () => Worker;
export type ImporterLoader = () => Promise<ArrayBuffer>;

export const WORKER_FAILED = 'STEP worker failed';

const startStepWorker: StepWorkerFactory = () =>
  new Worker(new URL('./step.worker.ts', import.meta.url), { type: 'module' });

const loadImporter: ImporterLoader = () => loadPageAsset(wasmUrl);

/**
 * The meshes of a STEP file. Aborting ends the worker at once and the promise never settles:
 * a caller that gave up has nothing left to tell.
 */
export function importStepModel(
  bytes: Uint8Array,
  signal?: AbortSignal,
  startWorker: StepWorkerFactory = startStepWorker,
  importer: ImporterLoader = loadImporter,
): Promise<MeshRecord[]> {
  return new Promise<MeshRecord[]>((resolve, reject) => {
    if (signal?.aborted) return;
    const worker = startWorker();
    let ended = false;
    const end = () => {
      ended = true;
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
    const file = bytes.slice();
    // A failed read and a failed post (a buffer the engine will not send) both end the import:
    // an import that never settles would leave the viewer loading for ever.
    importer()
      .then((wasm) => {
        if (ended) return;
        const request: StepRequest = { wasm: wasm.slice(0), file };
        worker.postMessage(request, [request.wasm, file.buffer]);
      })
      .catch((error: unknown) => {
        if (ended) return;
        end();
        reject(error instanceof Error ? error : new Error(WORKER_FAILED));
      });
  });
}
