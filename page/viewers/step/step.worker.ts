// The STEP worker: loads the importer's WebAssembly from the page's assets on the first
// message, keeps it for the worker's life, and answers each file with its meshes.
import occtImportJs from 'occt-import-js';
import wasmUrl from 'occt-import-js/dist/occt-import-js.wasm?url';
import { failureReply, importStep, type StepImporter } from './stepImport';
import { replyTransfer, type StepReply } from './stepProtocol';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ArrayBuffer | Uint8Array>) => void) | null;
  postMessage(message: StepReply, transfer?: Transferable[]): void;
};

let importer: Promise<StepImporter> | null = null;

scope.onmessage = (event) => {
  const bytes = event.data instanceof Uint8Array ? event.data : new Uint8Array(event.data);
  importer ??= occtImportJs({ locateFile: () => wasmUrl });
  importer.then(
    (loaded) => {
      const reply = importStep(loaded, bytes);
      scope.postMessage(reply, replyTransfer(reply));
    },
    (error: unknown) => scope.postMessage(failureReply(error)),
  );
};
