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

/** The folder's paths (each with its size in `sizes`), the folder's files before its folders. */
function flatten(
  folder: FolderNode,
  prefix: string,
  paths: string[],
  sizes: Map<string, number>,
): void {
  for (const [name, size] of folder.files) {
    paths.push(prefix + name);
    sizes.set(prefix + name, size);
  }
  for (const [segment, child] of folder.folders)
    flatten(child, `${prefix}${segment}/`, paths, sizes);
}

const localeOrder = new Intl.Collator();

/**
 * Sorts paths in locale order. They are put in code-unit order first, which the engine does
 * without calling back into script: most names (lower-case letters, digits, the same
 * punctuation) are then already in locale order, and the locale sort only has to confirm the
 * runs it finds instead of comparing every pair it would otherwise meet.
 */
function sortPaths(paths: string[]): string[] {
  return paths.sort().sort(localeOrder.compare);
}

/** The listing of the regular files of an archive, in walk order. */
export function buildListing(files: Iterable<ArchiveEntry>): ArchiveEntry[] {
  const root = newFolder();
  let count = 0;
  for (const file of files) {
    if (addFile(root, file.path, file.size)) count += 1;
  }
  if (count > MAX_ARCHIVE_FILES) throw new ArchiveError('tooMany');
  const paths: string[] = [];
  const sizes = new Map<string, number>();
  flatten(root, '', paths, sizes);
  return sortPaths(paths).map((path) => ({ path, size: sizes.get(path)! }));
}
