// The desktop shell's file facilities as the save flow and the download settings use them: the
// downloads folder, the folder and save dialogs, scoped file writes and showing a file in the
// file manager.
import { inShell } from '../shell/bridge';
import { invoke } from '../shell/commands';

/** The system's downloads folder, or null outside the desktop shell (or when it is unknown). */
export async function defaultDownloadDir(): Promise<string | null> {
  if (!inShell) return null;
  try {
    return await invoke('path:download_dir');
  } catch (error) {
    console.warn('The downloads folder is unknown', error);
    return null;
  }
}

/**
 * The system's folder dialog, titled `title` and starting at `start` when given; the picked
 * folder, or null when the user cancels. The pick joins the shell's file scope with everything
 * below it.
 */
export async function pickFolder(start: string | null, title?: string): Promise<string | null> {
  const picked = await invoke('dialog:open', {
    ...(title ? { title } : {}),
    directory: true,
    recursive: true,
    multiple: false,
    ...(start ? { defaultPath: start } : {}),
  });
  if (Array.isArray(picked)) return picked[0] ?? null;
  return picked;
}

export function pathExists(path: string): Promise<boolean> {
  return invoke('fs:exists', { path });
}

/** Writes a whole file; the bytes travel as the raw body, the path in a percent-encoded header. */
export async function writeFileBytes(path: string, bytes: Uint8Array): Promise<void> {
  await invoke('fs:write_file', bytes, {
    headers: { 'x-path': encodeURIComponent(path) },
  });
}

/** The system save dialog; the picked path, or null when the user cancels. */
export function chooseSavePath(defaultPath: string): Promise<string | null> {
  return invoke('dialog:save', { defaultPath });
}

/** Opens the system file manager with the file selected. */
export async function revealInFolder(path: string): Promise<void> {
  await invoke('opener:reveal_item_in_dir', { path });
}
