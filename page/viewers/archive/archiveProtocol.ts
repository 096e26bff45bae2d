// The archive worker's request–reply messages. Each request carries an id that its reply
// repeats; a worker answers one request and is then ended by the page. A request may carry the
// page's compiled libarchive, which the worker then instantiates instead of fetching and
// compiling its own.
//
// A listing travels packed: its paths joined by NUL (a path read from an archive is a C string,
// so it holds none) and its sizes in one transferred array. Ten thousand small objects would
// each be copied out of the worker and built again on the page.
import type { ArchiveEntry, ArchiveErrorCode } from './archiveTypes';

interface RequestBase {
  id: number;
  name: string;
  archive: Uint8Array;
  module?: WebAssembly.Module;
}

export type ArchiveRequest =
  (RequestBase & { op: 'list' }) | (RequestBase & { op: 'extract'; path: string });

export interface PackedListing {
  paths: string;
  sizes: Float64Array;
}

export type ArchiveReply =
  | ({ id: number; ok: true; damaged: boolean } & PackedListing)
  | { id: number; ok: true; data: Uint8Array }
  | { id: number; ok: false; code: ArchiveErrorCode | null; message: string };

const SEPARATOR = '\0';

export function packListing(entries: readonly ArchiveEntry[]): PackedListing {
  const sizes = new Float64Array(entries.length);
  entries.forEach((entry, index) => (sizes[index] = entry.size));
  return { paths: entries.map((entry) => entry.path).join(SEPARATOR), sizes };
}

export function unpackListing({ paths, sizes }: PackedListing): ArchiveEntry[] {
  if (sizes.length === 0) return [];
  const split = paths.split(SEPARATOR);
  if (split.length !== sizes.length) throw new Error('the archive worker sent a broken listing');
  return split.map((path, index) => ({ path, size: sizes[index]! }));
}
