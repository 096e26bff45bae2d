// Puts a colour scheme on the document: the kit's attributes and our own, always resolved
// to dark or light.
import { atom, getDefaultStore } from 'jotai';
import {
  resolveTheme,
  systemPrefersDark,
  type ColorScheme,
  type ThemeChoice,
} from '../themeChoice';

export const KIT_THEME = 'classic';
export const KIT_THEME_ATTRIBUTE = 'data-corvane-theme';
export const KIT_SCHEME_ATTRIBUTE = 'data-mantine-color-scheme';
export const SCHEME_ATTRIBUTE = 'data-corvane-scheme';

/** The scheme the kit renders with; the provider at the root follows it. */
export const colorSchemeAtom = atom<ColorScheme>('dark');

export function applyTheme(choice: ThemeChoice): ColorScheme {
  const scheme = resolveTheme(choice, systemPrefersDark);
  const root = document.documentElement;
  try {
    getDefaultStore().set(colorSchemeAtom, scheme);
  } catch {
    root.setAttribute(KIT_THEME_ATTRIBUTE, KIT_THEME);
    root.setAttribute(KIT_SCHEME_ATTRIBUTE, scheme);
  }
  root.setAttribute(KIT_THEME_ATTRIBUTE, KIT_THEME);
  root.setAttribute(KIT_SCHEME_ATTRIBUTE, scheme);
  root.setAttribute(SCHEME_ATTRIBUTE, scheme);
  return scheme;
}

/** The header toggle's next choice: dark goes light, light and system go dark. */
export function nextTheme(choice: ThemeChoice): ThemeChoice {
  return choice === 'dark' ? 'light' : 'dark';
}
