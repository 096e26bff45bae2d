// The page side of the archive operations: each call starts a fresh archive worker, hands it a
// copy of the archive (the caller's bytes stay intact) and the page's compiled libarchive,
// waits for the reply with its id, and ends the worker whatever the outcome.
import { unpackListing, type ArchiveReply, type ArchiveRequest } from './archiveProtocol';
import {
  ArchiveError,
  MAX_VIEWED_ENTRY_BYTES,
  isArchiveErrorCode,
  type ArchiveEntry,
} from './archiveTypes';
import { compiledLibarchive, type CompiledLibarchive } from './archiveWasm';

export type ArchiveWorkerFactory = () => Worker;

const startArchiveWorker: ArchiveWorkerFactory = () =>
  new Worker(new URL('./archive.worker.ts', import.meta.url), { type: 'module' });

let nextRequestId = 1;

type RequestBody = { op: 'list'; name: string } | { op: 'extract'; name: string; path: string };

/** Where the archive workers come from and the compiled module they are handed. */
export interface ArchiveWorkers {
  start: ArchiveWorkerFactory;
  compiled: CompiledLibarchive;
}

const archiveWorkers: ArchiveWorkers = { start: startArchiveWorker, compiled: compiledLibarchive };

function runInWorker(
  body: RequestBody,
  archive: Uint8Array,
  workers: ArchiveWorkers,
): Promise<ArchiveReply> {
  const id = nextRequestId++;
  const copy = archive.slice();
  return new Promise<ArchiveReply>((resolve, reject) => {
    // Started first: the worker loads its script while the module is compiled (first use only).
    const worker = workers.start();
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
    void workers.compiled().then((module) => {
      const request = { ...body, id, archive: copy } as ArchiveRequest;
      try {
        worker.postMessage({ ...request, module }, [copy.buffer]);
      } catch {
        // An engine that cannot hand a compiled module to a worker: the worker compiles its own.
        try {
          worker.postMessage(request, [copy.buffer]);
        } catch (error) {
          end();
          reject(error instanceof Error ? error : new Error(String(error)));
        }
      }
    });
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
  workers: ArchiveWorkers = archiveWorkers,
): Promise<ArchiveListing> {
  const reply = await runInWorker({ op: 'list', name: archiveName }, archive, workers);
  if (!reply.ok) throw replyError(reply);
  if (!('sizes' in reply)) throw new Error('the archive worker answered out of turn');
  return { entries: unpackListing(reply), damaged: reply.damaged };
}

/** The regular files of an archive, sorted by path; fails with an ArchiveError or the reader's error. */
export async function listArchiveEntries(
  archive: Uint8Array,
  archiveName: string,
  workers: ArchiveWorkers = archiveWorkers,
): Promise<ArchiveEntry[]> {
  return (await listArchive(archive, archiveName, workers)).entries;
}

/** The bytes of one entry; too large entries fail before the archive is opened. */
export async function extractArchiveEntry(
  archive: Uint8Array,
  archiveName: string,
  entry: ArchiveEntry,
  workers: ArchiveWorkers = archiveWorkers,
): Promise<Uint8Array> {
  if (entry.size > MAX_VIEWED_ENTRY_BYTES) throw new ArchiveError('tooLarge');
  const reply = await runInWorker(
    { op: 'extract', name: archiveName, path: entry.path },
    archive,
    workers,
  );
  if (!reply.ok) throw replyError(reply);
  if (!('data' in reply)) throw new Error('the archive worker answered out of turn');
  return reply.data;
}
