// The STEP worker: starts the importer on the WebAssembly the page hands it with the first
// message, keeps it for the worker's life, and answers each file with its meshes.
import occtImportJs from 'occt-import-js';
import { failureReply, importStep, type StepImporter } from './stepImport';
import { replyTransfer, type StepReply, type StepRequest } from './stepProtocol';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<StepRequest>) => void) | null;
  postMessage(message: StepReply, transfer?: Transferable[]): void;
};

let importer: Promise<StepImporter> | null = null;

scope.onmessage = (event) => {
  const { wasm, file } = event.data;
  importer ??= occtImportJs({ wasmBinary: wasm });
  importer.then(
    (loaded) => {
      const reply = importStep(loaded, file);
      scope.postMessage(reply, replyTransfer(reply));
    },
    (error: unknown) => scope.postMessage(failureReply(error)),
  );
};
