// The desktop shell's file facilities as the save flow uses them: the downloads folder, the
// save and folder dialogs, scoped file writes and showing a file in the file manager.
import { inShell, invoke } from '../shell/bridge';

export const HOST_FILE_COMMANDS = {
  downloadDir: 'path:download_dir',
  exists: 'fs:exists',
  writeFile: 'fs:write_file',
  saveDialog: 'dialog:save',
  openDialog: 'dialog:open',
  reveal: 'opener:reveal_item_in_dir',
} as const;

/** The system's downloads folder, or null outside the desktop shell (or when it is unknown). */
export async function defaultDownloadDir(): Promise<string | null> {
  if (!inShell) return null;
  try {
    return await invoke<string>(HOST_FILE_COMMANDS.downloadDir);
  } catch (error) {
    console.warn('The downloads folder is unknown', error);
    return null;
  }
}

export function pathExists(path: string): Promise<boolean> {
  return invoke<boolean>(HOST_FILE_COMMANDS.exists, { path });
}

/** Writes a whole file; the bytes travel as the raw body, the path in a percent-encoded header. */
export async function writeFileBytes(path: string, bytes: Uint8Array): Promise<void> {
  await invoke(HOST_FILE_COMMANDS.writeFile, bytes, {
    headers: { 'x-path': encodeURIComponent(path) },
  });
}

/** The system save dialog; the picked path, or null when the user cancels. */
export function chooseSavePath(defaultPath: string): Promise<string | null> {
  return invoke<string | null>(HOST_FILE_COMMANDS.saveDialog, { defaultPath });
}

/** A folder chosen in the system folder dialog (starting at `startPath` when given), or null. */
export async function pickFolder(startPath: string | null): Promise<string | null> {
  const picked = await invoke<string | string[] | null>(HOST_FILE_COMMANDS.openDialog, {
    directory: true,
    recursive: true,
    multiple: false,
    defaultPath: startPath,
  });
  return Array.isArray(picked) ? (picked[0] ?? null) : picked;
}

/** Opens the system file manager with the file selected. */
export async function revealInFolder(path: string): Promise<void> {
  await invoke(HOST_FILE_COMMANDS.reveal, { path });
}
