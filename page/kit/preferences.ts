// Preferences kept in local storage as JSON and followed across windows of the page, and the
// theme choice, which the header toggle and the settings view both change.
import { atomWithStorage, createJSONStorage } from 'jotai/utils';

export const THEME_KEY = 'corvane-theme';

export type ThemeChoice = 'dark' | 'light' | 'system';
export const THEME_CHOICES: readonly ThemeChoice[] = ['dark', 'light', 'system'];

export function isThemeChoice(value: unknown): value is ThemeChoice {
  return typeof value === 'string' && (THEME_CHOICES as readonly string[]).includes(value);
}

/** Reads a JSON-encoded preference; a missing or unreadable value gives the default. */
export function readPreference<T>(key: string, valid: (v: unknown) => v is T, fallback: T): T {
  try {
    const raw = window.localStorage.getItem(key);
    if (raw === null) return fallback;
    const value: unknown = JSON.parse(raw);
    return valid(value) ? value : fallback;
  } catch {
    return fallback;
  }
}

export const storedTheme = (): ThemeChoice => readPreference(THEME_KEY, isThemeChoice, 'dark');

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
