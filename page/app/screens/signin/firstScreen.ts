// The sign-in screen the host document drew before the page's script ran (boot/firstScreen.ts):
// what the user did there carries over to the live screen, which then takes its place.

export type SignInMode = 'sign-in' | 'sign-up';

export interface FirstScreenInput {
  email: string;
  password: string;
  mode: SignInMode;
  /** The language button was pressed an odd number of times. */
  languageToggled: boolean;
}

const FIELDS = ['auth-email', 'auth-password'] as const;

function firstScreen(): HTMLElement | null {
  // Also rendered at build time, where there is no document.
  if (typeof document === 'undefined') return null;
  return document.getElementById('first-screen');
}

function field(screen: HTMLElement, id: string): HTMLInputElement | null {
  const element = screen.querySelector(`#${id}`);
  return element instanceof HTMLInputElement ? element : null;
}

/** What was typed and asked for on the document's screen, or nothing when it is not shown. */
export function firstScreenInput(): FirstScreenInput | null {
  const screen = firstScreen();
  if (!screen) return null;
  return {
    email: field(screen, 'auth-email')?.value ?? '',
    password: field(screen, 'auth-password')?.value ?? '',
    mode: screen.dataset.mode === 'sign-up' ? 'sign-up' : 'sign-in',
    languageToggled: screen.dataset.languageToggled === 'yes',
  };
}

/**
 * Removes the document's screen. Called in the commit that draws the page's own screen, so no
 * frame shows neither; the field that had the focus there (and its caret) gets it back here.
 */
export function takeOverFirstScreen(): void {
  const screen = firstScreen();
  if (!screen) return;
  const focused = document.activeElement;
  const focusedField = FIELDS.find((id) => focused === field(screen, id));
  // E-mail fields have no caret to read (null); password fields do.
  const start = focused instanceof HTMLInputElement ? focused.selectionStart : null;
  const end = focused instanceof HTMLInputElement ? focused.selectionEnd : null;
  screen.remove();
  document.documentElement.removeAttribute('data-first-screen');
  if (!focusedField) return;
  const live = document.getElementById(focusedField);
  if (!(live instanceof HTMLInputElement)) return;
  live.focus();
  if (start !== null && end !== null) live.setSelectionRange(start, end);
}
