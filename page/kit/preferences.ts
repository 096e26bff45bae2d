// Preferences kept in local storage as JSON and followed across windows of the page, and the
// theme choice, which the header toggle and the settings view both change.
import { atomWithStorage, createJSONStorage } from 'jotai/utils';
import { isThemeChoice, THEME_KEY, type ThemeChoice } from './themeChoice';

const jsonStorage = createJSONStorage<unknown>(() => window.localStorage);

/** Local storage for an atom: a stored value that fails `valid` reads as the atom's default. */
export function validatedStorage<T>(valid: (v: unknown) => v is T) {
  return {
    ...jsonStorage,
    getItem: (key: string, initial: T): T => {
      const value = jsonStorage.getItem(key, initial);
      return valid(value) ? value : initial;
    },
    setItem: (key: string, value: T) => jsonStorage.setItem(key, value),
    subscribe: (key: string, callback: (value: T) => void, initial: T) =>
      jsonStorage.subscribe?.(key, (v) => callback(valid(v) ? v : initial), initial) ??
      (() => undefined),
  };
}

export const themeChoiceAtom = atomWithStorage<ThemeChoice>(
  THEME_KEY,
  'dark',
  validatedStorage(isThemeChoice),
  { getOnInit: true },
);

/** Whether a system notification tells the user that one of their jobs has finished. */
export const NOTIFY_FINISHED_KEY = 'corvane-notify-finished';
const isFlag = (value: unknown): value is boolean => typeof value === 'boolean';

export const notifyFinishedAtom = atomWithStorage<boolean>(
  NOTIFY_FINISHED_KEY,
  true,
  validatedStorage(isFlag),
  { getOnInit: true },
);
