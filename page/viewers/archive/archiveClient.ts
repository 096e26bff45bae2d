// The page side of the archive operations: each call starts a fresh archive worker, hands it a
// copy of the archive (the caller's bytes stay intact), waits for the reply with its id, and
// ends the worker whatever the outcome.
import type { ArchiveReply, ArchiveRequest } from './archiveProtocol';
import {
  ArchiveError,
  MAX_VIEWED_ENTRY_BYTES,
  isArchiveErrorCode,
  type ArchiveEntry,
} from './archiveTypes';

export type ArchiveWorkerFactory = () => Worker;

const startArchiveWorker: ArchiveWorkerFactory = () =>
  new Worker(new URL('./archive.worker.ts', import.meta.url), { type: 'module' });

let nextRequestId = 1;

type RequestBody = { op: 'list'; name: string } | { op: 'extract'; name: string; path: string };

function runInWorker(
  body: RequestBody,
  archive: Uint8Array,
  startWorker: ArchiveWorkerFactory,
): Promise<ArchiveReply> {
  const id = nextRequestId++;
  const copy = archive.slice();
  const request = { ...body, id, archive: copy } as ArchiveRequest;
  return new Promise<ArchiveReply>((resolve, reject) => {
    const worker = startWorker();
    const end = () => {
      worker.onmessage = null;
      worker.onerror = null;
      worker.terminate();
    };
    worker.onmessage = (event: MessageEvent<ArchiveReply>) => {
      if (event.data?.id !== id) return;
      end();
      resolve(event.data);
    };
    worker.onerror = (event: ErrorEvent) => {
      event.preventDefault();
      end();
      reject(new Error(event.message || 'the archive worker failed'));
    };
    worker.postMessage(request, [copy.buffer]);
  });
}

function replyError(reply: Extract<ArchiveReply, { ok: false }>): Error {
  if (isArchiveErrorCode(reply.code)) return new ArchiveError(reply.code);
  return new Error(reply.message);
}

/** What a listing found, and whether the archive broke off before its end (`damaged`). */
export interface ArchiveListing {
  entries: ArchiveEntry[];
  damaged: boolean;
}

/** The listing with its damage flag; fails with an ArchiveError or the reader's error. */
export async function listArchive(
  archive: Uint8Array,
  archiveName: string,
  startWorker: ArchiveWorkerFactory = startArchiveWorker,
): Promise<ArchiveListing> {
  const reply = await runInWorker({ op: 'list', name: archiveName }, archive, startWorker);
  if (!reply.ok) throw replyError(reply);
  if (!('entries' in reply)) throw new Error('the archive worker answered out of turn');
  return { entries: reply.entries, damaged: reply.damaged };
}

/** The regular files of an archive, sorted by path; fails with an ArchiveError or the reader's error. */
export async function listArchiveEntries(
  archive: Uint8Array,
  archiveName: string,
  startWorker: ArchiveWorkerFactory = startArchiveWorker,
): Promise<ArchiveEntry[]> {
  return (await listArchive(archive, archiveName, startWorker)).entries;
}

/** The bytes of one entry; too large entries fail before the archive is opened. */
export async function extractArchiveEntry(
  archive: Uint8Array,
  archiveName: string,
  entry: ArchiveEntry,
  startWorker: ArchiveWorkerFactory = startArchiveWorker,
): Promise<Uint8Array> {
  if (entry.size > MAX_VIEWED_ENTRY_BYTES) throw new ArchiveError('tooLarge');
  const reply = await runInWorker(
    { op: 'extract', name: archiveName, path: entry.path },
    archive,
    startWorker,
  );
  if (!reply.ok) throw replyError(reply);
  if (!('data' in reply)) throw new Error('the archive worker answered out of turn');
  return reply.data;
}
