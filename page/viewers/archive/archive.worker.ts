// The archive worker: loads libarchive, answers one request and is then ended by the page.
import createLibarchive from 'libarchive.js/src/webworker/wasm-gen/libarchive.js';
import type { ArchiveRequest } from './archiveProtocol';
import { failureReply, runArchiveRequest } from './archiveOperations';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<ArchiveRequest>) => void) | null;
  postMessage(message: unknown, transfer?: Transferable[]): void;
};

const libarchive = createLibarchive();

scope.onmessage = (event) => {
  const request = event.data;
  libarchive.then(
    (module) => {
      const reply = runArchiveRequest(module, request);
      const transfer = 'data' in reply ? [reply.data.buffer as ArrayBuffer] : [];
      scope.postMessage(reply, transfer);
    },
    (error: unknown) => scope.postMessage(failureReply(request.id, error)),
  );
};
