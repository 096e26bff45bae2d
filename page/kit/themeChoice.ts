// The colour scheme as the user chose it, read from storage, and the scheme it comes to. Free of
// any state store and of the kit's widgets: the host document's chooser script
// (boot/firstScreen.ts) runs it before the page, and must stay a few hundred bytes.
import { readPreference } from './storedPreference';

export const THEME_KEY = 'corvane-theme';

export type ThemeChoice = 'dark' | 'light' | 'system';
export const THEME_CHOICES: readonly ThemeChoice[] = ['dark', 'light', 'system'];

export type ColorScheme = 'dark' | 'light';

export function isThemeChoice(value: unknown): value is ThemeChoice {
  return typeof value === 'string' && (THEME_CHOICES as readonly string[]).includes(value);
}

export const storedTheme = (): ThemeChoice => readPreference(THEME_KEY, isThemeChoice, 'dark');

export function resolveTheme(choice: ThemeChoice, systemPrefersDark: () => boolean): ColorScheme {
  if (choice === 'system') return systemPrefersDark() ? 'dark' : 'light';
  return choice;
}

/** Whether the system asks for dark; dark, our default, where it cannot be asked. */
export function systemPrefersDark(): boolean {
  try {
    return window.matchMedia('(prefers-color-scheme: dark)').matches;
  } catch {
    return true;
  }
}
