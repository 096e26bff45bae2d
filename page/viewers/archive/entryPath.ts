// How an entry's path is shown: its file name, and its directory part when it has one (a "/"
// after the path's first character).
export function entryFileName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

export function entryDirectory(path: string): string | null {
  const slash = path.lastIndexOf('/');
  return slash > 0 ? path.slice(0, slash) : null;
}
