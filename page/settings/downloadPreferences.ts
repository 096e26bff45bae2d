// The two download preferences as the settings view edits them: the folder (null = the
// system's downloads folder) and whether every download asks where to save. Stored
// JSON-encoded under the keys the save flow reads afresh for every download; a value that does
// not parse or has the wrong shape counts as the default, and changes made in another window
// arrive through the storage event.
import { atomWithStorage } from 'jotai/utils';
import { validatedStorage } from '../kit/preferences';

export const DOWNLOAD_DIR_KEY = 'corvane-download-dir';
export const DOWNLOAD_ASK_KEY = 'corvane-download-ask';

const isFolder = (value: unknown): value is string | null =>
  value === null || (typeof value === 'string' && value !== '');
const isFlag = (value: unknown): value is boolean => typeof value === 'boolean';

export const downloadFolderAtom = atomWithStorage<string | null>(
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
