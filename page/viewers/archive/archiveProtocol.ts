// The archive worker's request–reply messages. Each request carries an id that its reply
// repeats; a worker answers one request and is then ended by the page.
import type { ArchiveEntry, ArchiveErrorCode } from './archiveTypes';

export type ArchiveRequest =
  | { id: number; op: 'list'; name: string; archive: Uint8Array }
  | { id: number; op: 'extract'; name: string; archive: Uint8Array; path: string };

export type ArchiveReply =
  | { id: number; ok: true; entries: ArchiveEntry[]; damaged: boolean }
  | { id: number; ok: true; data: Uint8Array }
  | { id: number; ok: false; code: ArchiveErrorCode | null; message: string };
