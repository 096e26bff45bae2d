// Storage paths for input files. The user's file name is kept in the artifact row; the object
// path carries only a conservative ASCII form of it so that no name can reach outside the
// job's folder or trip up a storage backend.

const MAX_EXTENSION = 20;
const MAX_STEM = 120;

export function safeStorageName(fileName: string): string {
  const name = fileName.normalize('NFKC');
  const lastDot = name.lastIndexOf('.');
  let stem = name;
  let extension = '';
  if (lastDot > 0) {
    stem = name.slice(0, lastDot);
    extension = name
      .slice(lastDot)
      .replace(/[^A-Za-z0-9.]/g, '')
      .slice(0, MAX_EXTENSION);
  }
  stem = stem
    .replace(/[^A-Za-z0-9._-]+/g, '_')
    .replace(/_+/g, '_')
    .replace(/^[_.]+/, '')
    .replace(/_+$/, '');
  if (stem === '') stem = 'file';
  return stem.slice(0, MAX_STEM) + extension;
}

/** A fresh object path for an input file of a job; each call gets its own random part. */
export function inputStoragePath(jobId: string, fileName: string): string {
  return `${jobId}/input/${crypto.randomUUID()}-${safeStorageName(fileName)}`;
}
