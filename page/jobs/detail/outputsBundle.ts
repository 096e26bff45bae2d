// Packs a job's outputs into one ZIP archive for "download all".
import { zipSync, type Zippable } from 'fflate';

/** Above this sum of sizes the outputs must be downloaded one by one. */
export const BUNDLE_LIMIT_BYTES = 1073741824;

const STORED_EXTENSIONS = new Set([
  'zip',
  '7z',
  'rar',
  'gz',
  'tgz',
  'bz2',
  'xz',
  'png',
  'jpg',
  'jpeg',
  'gif',
  'webp',
  'pdf',
  'mp4',
  'step',
  'stp',
]);

export function bundleTooLarge(sizes: readonly (number | null)[]): boolean {
  return sizes.reduce<number>((sum, size) => sum + (size ?? 0), 0) > BUNDLE_LIMIT_BYTES;
}

/** An artifact name as a safe relative entry path: no empty, "." or ".." parts. */
export function entryPathOf(name: string): string {
  const parts = name.split(/[/\\]+/).filter((part) => part !== '' && part !== '.' && part !== '..');
  return parts.length === 0 ? 'file' : parts.join('/');
}

function withCounter(path: string, counter: number): string {
  const lastSlash = path.lastIndexOf('/');
  const dot = path.lastIndexOf('.');
  // The dot only splits off an extension when it is not the first character of the last part.
  if (dot > lastSlash + 1) return `${path.slice(0, dot)} (${counter})${path.slice(dot)}`;
  return `${path} (${counter})`;
}

/** Entry paths for the given names in order; a taken path gets " (2)", " (3)", … */
export function uniqueEntryPaths(names: readonly string[]): string[] {
  const taken = new Set<string>();
  return names.map((name) => {
    const path = entryPathOf(name);
    let candidate = path;
    for (let counter = 2; taken.has(candidate); counter += 1) {
      candidate = withCounter(path, counter);
    }
    taken.add(candidate);
    return candidate;
  });
}

/** Already-compressed formats are stored as they are; everything else is deflated. */
export function storesUncompressed(path: string): boolean {
  const dot = path.lastIndexOf('.');
  return dot >= 0 && STORED_EXTENSIONS.has(path.slice(dot + 1).toLowerCase());
}

export interface BundleFile {
  name: string;
  bytes: Uint8Array;
  createdAt: string;
}

export function buildOutputsZip(files: readonly BundleFile[]): Uint8Array {
  const paths = uniqueEntryPaths(files.map((file) => file.name));
  // No prototype: an output named "__proto__" must become an entry like any other.
  const entries = Object.create(null) as Zippable;
  files.forEach((file, index) => {
    const path = paths[index]!;
    const mtime = new Date(file.createdAt);
    entries[path] = [
      file.bytes,
      {
        level: storesUncompressed(path) ? 0 : 6,
        mtime: Number.isNaN(mtime.getTime()) ? new Date() : mtime,
      },
    ];
  });
  return zipSync(entries);
}
