// One file inside an archive as the archive browser lists it, the failures of the archive
// operations, and their limits.
export interface ArchiveEntry {
  /** Directories joined by "/", then the file name, as stored in the archive. */
  path: string;
  /** Uncompressed size in bytes. */
  size: number;
}

/** At most this many files are listed; one more fails with `tooMany`. */
export const MAX_ARCHIVE_FILES = 10000;
/** The largest entry opened in a viewer (200 MiB); a larger one fails with `tooLarge`. */
export const MAX_VIEWED_ENTRY_BYTES = 209715200;

export const ARCHIVE_ERROR_CODES = ['encrypted', 'tooMany', 'tooLarge', 'notFound'] as const;
export type ArchiveErrorCode = (typeof ARCHIVE_ERROR_CODES)[number];

/** A failure of the archive browser's own rules; its message is its code. */
export class ArchiveError extends Error {
  readonly code: ArchiveErrorCode;
  constructor(code: ArchiveErrorCode) {
    super(code);
    this.name = 'ArchiveError';
    this.code = code;
  }
}

export function isArchiveErrorCode(value: unknown): value is ArchiveErrorCode {
  return (ARCHIVE_ERROR_CODES as readonly unknown[]).includes(value);
}
