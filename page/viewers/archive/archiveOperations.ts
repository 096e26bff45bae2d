// What the archive worker does for one request, given the libarchive module: open a reader,
// refuse an archive that says it is encrypted, list or extract, and always close the reader.
import type { LibarchiveModule } from 'libarchive.js/src/webworker/wasm-gen/libarchive.js';
import { buildListing } from './archiveListing';
import { packListing, type ArchiveReply, type ArchiveRequest } from './archiveProtocol';
import { ArchiveReader } from './archiveReader';
import { ArchiveError } from './archiveTypes';

export function runArchiveRequest(module: LibarchiveModule, request: ArchiveRequest): ArchiveReply {
  let reader: ArchiveReader | null = null;
  try {
    reader = new ArchiveReader(module, request.archive);
    reader.checkNotEncrypted();
    if (request.op === 'list') {
      const listing = packListing(buildListing(reader.regularFiles()));
      return { id: request.id, ok: true, ...listing, damaged: reader.damaged };
    }
    return { id: request.id, ok: true, data: reader.readFile(request.path) };
  } catch (error) {
    return failureReply(request.id, error);
  } finally {
    reader?.close();
  }
}

export function failureReply(id: number, error: unknown): ArchiveReply {
  if (error instanceof ArchiveError)
    return { id, ok: false, code: error.code, message: error.code };
  const message = error instanceof Error ? error.message : String(error);
  return { id, ok: false, code: null, message };
}
