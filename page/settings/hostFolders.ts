// The desktop shell's folder facilities the downloads panel needs.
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
