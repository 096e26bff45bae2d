// Saving a file the user asked for: a browser download outside the desktop shell; inside it, a
// free name in the download folder, or the save dialog when asked for or when writing fails.
import { inShell } from '../shell/bridge';
import { joinPath, sanitizeFileName, uniqueSavePath } from './fileNames';
import { chooseSavePath, defaultDownloadDir, pathExists, writeFileBytes } from './hostFiles';

const OBJECT_URL_LIFETIME_MS = 10000;

function browserDownload(blob: Blob, name: string): string {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.rel = 'noopener';
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
  return name;
}

/**
 * Saves `blob` under a cleaned form of `suggestedName`. Returns the saved path (inside the
 * shell), the file name (in a browser), or null when the user cancelled the save dialog.
 */
export async function saveFile(
  blob: Blob,
  suggestedName: string,
  downloadFolder: string | null,
  ask: boolean,
): Promise<string | null> {
  const name = sanitizeFileName(suggestedName);
  if (!inShell) return browserDownload(blob, name);

  const folder = downloadFolder ?? (await defaultDownloadDir()) ?? '';
  const bytes = new Uint8Array(await blob.arrayBuffer());

  if (!ask) {
    try {
      const path = await uniqueSavePath(folder, name, pathExists);
      await writeFileBytes(path, bytes);
      return path;
    } catch (error) {
      console.warn('Saving to the download folder failed; asking where to save', error);
    }
  }

  const picked = await chooseSavePath(joinPath(folder, name));
  if (picked === null) return null;
  await writeFileBytes(picked, bytes);
  return picked;
}
