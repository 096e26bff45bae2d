// Download preferences: the folder for downloads (null = the system's downloads folder) and
// whether every download asks where to save. Stored JSON-encoded; the folder's atom (for the
// settings view) follows changes made in other windows.
import { atomWithStorage, createJSONStorage } from 'jotai/utils';
import { readPreference } from '../kit/preferences';

export const DOWNLOAD_DIR_KEY = 'corvane-download-dir';
export const DOWNLOAD_ASK_KEY = 'corvane-download-ask';

const isFolder = (value: unknown): value is string | null =>
  value === null || (typeof value === 'string' && value !== '');
const isFlag = (value: unknown): value is boolean => typeof value === 'boolean';

function validatedJsonStorage<T>(valid: (value: unknown) => value is T) {
  const json = createJSONStorage<T>(() => window.localStorage);
  return {
    getItem: (key: string, initial: T): T => readPreference(key, valid, initial),
    setItem: (key: string, value: T) => json.setItem(key, value),
    removeItem: (key: string) => json.removeItem(key),
    subscribe: (key: string, callback: (value: T) => void, initial: T) => {
      // Other windows of the page change the value through the storage event.
      const onStorage = (event: StorageEvent) => {
        if (event.storageArea === window.localStorage && event.key === key) {
          callback(readPreference(key, valid, initial));
        }
      };
      window.addEventListener('storage', onStorage);
      return () => window.removeEventListener('storage', onStorage);
    },
  };
}

export const downloadDirAtom = atomWithStorage<string | null>(
  DOWNLOAD_DIR_KEY,
  null,
  validatedJsonStorage(isFolder),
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
