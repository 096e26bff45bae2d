// Reads one archive held in memory with libarchive (WebAssembly): the encryption question after
// the first header, the walk over the entry headers without their data, and the data of one
// entry. Runs inside the archive worker; one reader serves one operation.
import type { LibarchiveModule } from 'libarchive.js/src/webworker/wasm-gen/libarchive.js';
import { ArchiveError, type ArchiveEntry } from './archiveTypes';

/** libarchive's file-type bits of a regular file (AE_IFREG) and the type mask (AE_IFMT). */
const REGULAR_FILE = 0o100000;
const FILE_TYPE_MASK = 0o170000;
/** libarchive's status for a usable result with a warning; lower ones are failures. */
const ARCHIVE_WARN = -20;
/** Path names are decoded as UTF-8 whatever the archive's platform wrote. */
const PATH_LOCALE = 'en_US.UTF-8';

interface Calls {
  open(ptr: number, length: number, passphrase: string | null, locale: string): number;
  nextEntry(archive: number): number;
  hasEncrypted(archive: number): number;
  skipData(archive: number): number;
  readData(archive: number, size: number): number;
  close(archive: number): void;
  entrySize(entry: number): number;
  entryPath(entry: number): string | null;
  entryType(entry: number): number;
  errorText(archive: number): string | null;
}

function bind(module: LibarchiveModule): Calls {
  const f = module.cwrap.bind(module);
  return {
    open: f('archive_open', 'number', ['number', 'number', 'string', 'string']) as Calls['open'],
    nextEntry: f('get_next_entry', 'number', ['number']) as Calls['nextEntry'],
    hasEncrypted: f('archive_read_has_encrypted_entries', 'number', [
      'number',
    ]) as Calls['hasEncrypted'],
    skipData: f('archive_read_data_skip', 'number', ['number']) as Calls['skipData'],
    readData: f('get_filedata', 'number', ['number', 'number']) as Calls['readData'],
    close: f('archive_close', null, ['number']) as Calls['close'],
    entrySize: f('archive_entry_size', 'number', ['number']) as Calls['entrySize'],
    entryPath: f('archive_entry_pathname', 'string', ['number']) as Calls['entryPath'],
    entryType: f('archive_entry_filetype', 'number', ['number']) as Calls['entryType'],
    errorText: f('archive_error_string', 'string', ['number']) as Calls['errorText'],
  };
}

interface Header {
  path: string;
  size: number;
  regular: boolean;
}

/** An archive opened over a copy of its bytes in the module's memory. */
export class ArchiveReader {
  private readonly calls: Calls;
  private readonly dataPtr: number;
  private archive = 0;
  /** The first header, read for the encryption question and handed to the walk next. */
  private pending: number | null = null;
  /** Set when the walk stopped at an error (a truncated or corrupt archive), not at its end. */
  damaged = false;

  constructor(
    private readonly module: LibarchiveModule,
    bytes: Uint8Array,
  ) {
    this.calls = bind(module);
    this.dataPtr = module._malloc(Math.max(bytes.length, 1));
    if (this.dataPtr === 0) throw new Error('out of memory for the archive');
    module.HEAPU8.set(bytes, this.dataPtr);
    this.archive = this.calls.open(this.dataPtr, bytes.length, null, PATH_LOCALE);
    if (this.archive === 0) throw new Error('the archive could not be opened');
  }

  /** Fails with `encrypted` when, after the first header, the archive says it holds encrypted entries. */
  checkNotEncrypted(): void {
    this.pending = this.calls.nextEntry(this.archive);
    if (this.calls.hasEncrypted(this.archive) > 0) throw new ArchiveError('encrypted');
  }

  private nextHeader(): { entry: number; header: Header } | null {
    const entry = this.pending ?? this.calls.nextEntry(this.archive);
    this.pending = null;
    if (entry === 0) {
      // libarchive clears its error at each header read, so a text left over (the binding
      // gives "" for none) is why the walk stopped short of the end.
      if (this.calls.errorText(this.archive)) this.damaged = true;
      return null;
    }
    const type = this.calls.entryType(entry) & FILE_TYPE_MASK;
    return {
      entry,
      header: {
        path: this.calls.entryPath(entry) ?? '',
        size: this.calls.entrySize(entry),
        regular: type === REGULAR_FILE,
      },
    };
  }

  /**
   * The regular files' headers in walk order; the data is skipped. Stops where the walk stops;
   * `damaged` then tells whether it stopped early.
   */
  *regularFiles(): Generator<ArchiveEntry> {
    for (let next = this.nextHeader(); next; next = this.nextHeader()) {
      const { path, size, regular } = next.header;
      // Data cut off inside an entry; the walk then ends as if at the archive's end.
      if (this.calls.skipData(this.archive) < ARCHIVE_WARN) this.damaged = true;
      if (regular) yield { path, size };
    }
  }

  /** The data of the first regular file stored under `path`; `notFound` when none yields data. */
  readFile(path: string): Uint8Array {
    for (let next = this.nextHeader(); next; next = this.nextHeader()) {
      const { header } = next;
      if (!header.regular || header.path !== path) {
        this.calls.skipData(this.archive);
        continue;
      }
      const ptr = this.calls.readData(this.archive, header.size);
      if (ptr < 0 || (ptr === 0 && header.size > 0)) {
        throw new Error(this.calls.errorText(this.archive) ?? 'the entry could not be read');
      }
      // A copy outside the module's memory, so it can be handed over and the memory freed.
      const data = this.module.HEAPU8.slice(ptr, ptr + header.size);
      if (ptr !== 0) this.module._free(ptr);
      return data;
    }
    throw new ArchiveError('notFound');
  }

  close(): void {
    if (this.archive !== 0) this.calls.close(this.archive);
    this.archive = 0;
    this.module._free(this.dataPtr);
  }
}
