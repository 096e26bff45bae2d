// Turns the regular-file headers of an archive walk into its listing: a tree keyed by path
// segment in which a later entry with the same path replaces an earlier one, limited to
// MAX_ARCHIVE_FILES files, flattened and sorted by path in the system locale's order.
import { ArchiveError, MAX_ARCHIVE_FILES, type ArchiveEntry } from './archiveTypes';

interface FolderNode {
  folders: Map<string, FolderNode>;
  /** File name → size of its last occurrence. */
  files: Map<string, number>;
}

const newFolder = (): FolderNode => ({ folders: new Map(), files: new Map() });

/** Paths are kept exactly as stored (empty segments, "..", a leading "/"): they are only shown. */
function addFile(root: FolderNode, path: string, size: number): boolean {
  const segments = path.split('/');
  const name = segments.pop() ?? '';
  let folder = root;
  for (const segment of segments) {
    let next = folder.folders.get(segment);
    if (!next) {
      next = newFolder();
      folder.folders.set(segment, next);
    }
    folder = next;
  }
  const added = !folder.files.has(name);
  folder.files.set(name, size);
  return added;
}

function flatten(folder: FolderNode, prefix: string, into: ArchiveEntry[]): void {
  for (const [name, size] of folder.files) into.push({ path: prefix + name, size });
  for (const [segment, child] of folder.folders) flatten(child, `${prefix}${segment}/`, into);
}

const localeOrder = new Intl.Collator();

export function sortEntries(entries: ArchiveEntry[]): ArchiveEntry[] {
  return entries.sort((a, b) => localeOrder.compare(a.path, b.path));
}

/** The listing of the regular files of an archive, in walk order. */
export function buildListing(files: Iterable<ArchiveEntry>): ArchiveEntry[] {
  const root = newFolder();
  let count = 0;
  for (const file of files) {
    if (addFile(root, file.path, file.size)) count += 1;
  }
  if (count > MAX_ARCHIVE_FILES) throw new ArchiveError('tooMany');
  const entries: ArchiveEntry[] = [];
  flatten(root, '', entries);
  return sortEntries(entries);
}
