// The archive worker: loads libarchive (from the page's compiled module when the request brings
// one), answers one request and is then ended by the page.
import createLibarchive, {
  type LibarchiveModule,
} from 'libarchive.js/src/webworker/wasm-gen/libarchive.js';
import type { ArchiveRequest } from './archiveProtocol';
import { failureReply, runArchiveRequest } from './archiveOperations';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ArchiveRequest>) => void) | null;
  postMessage(message: unknown, transfer?: Transferable[]): void;
};

type Instantiated = (instance: WebAssembly.Instance, module: WebAssembly.Module) => void;

/** libarchive instantiated from the page's compiled module, through the loader's own hook. */
function fromCompiled(compiled: WebAssembly.Module): Promise<LibarchiveModule> {
  return new Promise((resolve, reject) => {
    const instantiateWasm = (imports: WebAssembly.Imports, instantiated: Instantiated) => {
      WebAssembly.instantiate(compiled, imports).then(
        (instance) => instantiated(instance, compiled),
        reject,
      );
      return {};
    };
    createLibarchive({ instantiateWasm }).then(resolve, reject);
  });
}

/** libarchive from the page's module when it came and works here, else loaded by the worker. */
function loadLibarchive(compiled?: WebAssembly.Module): Promise<LibarchiveModule> {
  if (!compiled) return createLibarchive();
  return fromCompiled(compiled).catch(() => createLibarchive());
}

scope.onmessage = (event) => {
  const request = event.data;
  loadLibarchive(request.module).then(
    (module) => {
      const reply = runArchiveRequest(module, request);
      const transfer: Transferable[] =
        'data' in reply ? [reply.data.buffer] : 'sizes' in reply ? [reply.sizes.buffer] : [];
      scope.postMessage(reply, transfer);
    },
    (error: unknown) => scope.postMessage(failureReply(request.id, error)),
  );
};
