// One file inside an archive as the archive browser lists it.
export interface ArchiveEntry {
  /** Directories joined by "/", then the file name, as stored in the archive. */
  path: string;
  /** Uncompressed size in bytes. */
  size: number;
}
