// The one update store of the page: what the shell last reported, the two update phases, and
// the outcome of the last check. The notifier's toasts and the Settings card only read it.
import { atom } from 'jotai';
import type { ErrorKind } from '../i18n/errorDescription';
import type { WebUpdateStatus } from '../shell/commands';

export interface DownloadProgress {
  downloaded: number;
  /** Null while the size is not known. */
  total: number | null;
}

/** What the application-update check offered: at least the version. */
export interface AppUpdateOffer {
  version: string;
  notes?: string | null;
  currentVersion?: string;
  date?: string | null;
}

export type WebPhase =
  | { phase: 'idle' }
  | { phase: 'downloading'; version: string; progress: DownloadProgress | null }
  | { phase: 'ready'; version: string };

export type AppPhase =
  | { phase: 'idle' }
  | { phase: 'available'; info: AppUpdateOffer }
  | { phase: 'downloading'; info: AppUpdateOffer; progress: DownloadProgress | null }
  | { phase: 'installed'; info: AppUpdateOffer };

export interface UpdateState {
  status: WebUpdateStatus | null;
  checking: boolean;
  /** Epoch milliseconds at the end of the last check. */
  lastChecked: number | null;
  /** The failures' own texts, joined; for support, under the plain sentence of `errorKind`. */
  error: string | null;
  /** What the first failure was, as far as its shape tells. */
  errorKind: ErrorKind | null;
  web: WebPhase;
  needsAppFor: string | null;
  app: AppPhase;
}

export const INITIAL_UPDATE_STATE: UpdateState = {
  status: null,
  checking: false,
  lastChecked: null,
  error: null,
  errorKind: null,
  web: { phase: 'idle' },
  needsAppFor: null,
  app: { phase: 'idle' },
};

export const updateStateAtom = atom<UpdateState>(INITIAL_UPDATE_STATE);

/** Reading and patching the store; a patch replaces the fields it names and keeps the rest. */
export interface UpdateStore {
  get(): UpdateState;
  patch(fields: Partial<UpdateState>): void;
}

interface AtomStore {
  get(a: typeof updateStateAtom): UpdateState;
  set(a: typeof updateStateAtom, value: UpdateState): void;
}

export function atomUpdateStore(store: AtomStore): UpdateStore {
  return {
    get: () => store.get(updateStateAtom),
    patch: (fields) => store.set(updateStateAtom, { ...store.get(updateStateAtom), ...fields }),
  };
}
