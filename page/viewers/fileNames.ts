// File-name rules of the save flow: cleaning a suggested name and finding a free path.

const FORBIDDEN_PUNCTUATION = new Set([':', '*', '?', '"', '<', '>', '|']);

function isForbidden(char: string): boolean {
  return char.charCodeAt(0) < 0x20 || FORBIDDEN_PUNCTUATION.has(char);
}

/** The last path segment of a name, made safe to use as a file name on every desktop system. */
export function sanitizeFileName(suggested: string): string {
  const segments = suggested.split(/[/\\]/);
  const last = segments[segments.length - 1] ?? '';
  const cleaned = Array.from(last, (char) => (isForbidden(char) ? '_' : char))
    .join('')
    // Dots and blanks are stripped together so that " .env" or ". ." cannot leave a hidden or
    // dot-only name behind.
    .replace(/^[.\s]+/, '')
    .trim();
  return cleaned === '' ? 'download' : cleaned;
}

/** Splits at the last dot unless that dot starts the name: "report.md" → ["report", ".md"]. */
export function splitExtension(name: string): { base: string; extension: string } {
  const dot = name.lastIndexOf('.');
  if (dot <= 0) return { base: name, extension: '' };
  return { base: name.slice(0, dot), extension: name.slice(dot) };
}

/** Joins a folder and a name with the folder's own separator style. */
export function joinPath(folder: string, name: string): string {
  if (folder === '') return name;
  const separator = folder.includes('\\') && !folder.includes('/') ? '\\' : '/';
  return folder.endsWith('/') || folder.endsWith('\\')
    ? `${folder}${name}`
    : `${folder}${separator}${name}`;
}

/**
 * The first of folder/name, folder/base (2).ext, folder/base (3).ext, … that does not exist.
 * `exists` is asked one candidate at a time; there is deliberately no upper bound.
 */
export async function uniqueSavePath(
  folder: string,
  name: string,
  exists: (path: string) => Promise<boolean>,
): Promise<string> {
  const { base, extension } = splitExtension(name);
  for (let i = 1; ; i += 1) {
    const candidate = joinPath(folder, i === 1 ? name : `${base} (${i})${extension}`);
    if (!(await exists(candidate))) return candidate;
  }
}
