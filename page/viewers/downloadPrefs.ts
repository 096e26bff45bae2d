// Download preferences: the folder for downloads (null = the system's downloads folder) and
// whether every download asks where to save. Stored JSON-encoded; the atoms (for the settings
// view) follow changes made in other windows, and the save flow reads the stored values afresh
// for every download.
import { atomWithStorage } from 'jotai/utils';
import { validatedStorage } from '../kit/preferences';
import { readPreference } from '../kit/storedPreference';

export const DOWNLOAD_DIR_KEY = 'corvane-download-dir';
export const DOWNLOAD_ASK_KEY = 'corvane-download-ask';

const isFolder = (value: unknown): value is string | null =>
  value === null || (typeof value === 'string' && value !== '');
const isFlag = (value: unknown): value is boolean => typeof value === 'boolean';

export const downloadDirAtom = atomWithStorage<string | null>(
  DOWNLOAD_DIR_KEY,
  null,
  validatedStorage(isFolder),
  { getOnInit: true },
);

export const downloadAskAtom = atomWithStorage<boolean>(
  DOWNLOAD_ASK_KEY,
  false,
  validatedStorage(isFlag),
  { getOnInit: true },
);

export interface DownloadPreferences {
  folder: string | null;
  ask: boolean;
}

/** The stored values as they are now: the save flow reads them afresh for every download. */
export function currentDownloadPreferences(): DownloadPreferences {
  return {
    folder: readPreference(DOWNLOAD_DIR_KEY, isFolder, null),
    ask: readPreference(DOWNLOAD_ASK_KEY, isFlag, false),
  };
}
