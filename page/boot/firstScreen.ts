// Runs as a classic script while the host document is parsed, before its first paint and long
// before the page's own script: chooses what the document shows first.
//
// A stored session may still be valid, and a signed-in user must never see the sign-in screen
// flash by: the document's boot splash stays. Without one, the page is going to show the
// sign-in screen, so the document shows the copy of it rendered at build time in the look the
// page will choose (language, colour scheme, window chrome), with the root attributes the page
// would set. The page takes that copy over when its own screen is drawn; until then the copy
// keeps what is typed, notes the mode and language asked for, and never submits.
import { storedLanguage } from '../i18n/languages';
import { resolveTheme, storedTheme, systemPrefersDark } from '../kit/themeChoice';

// The key of the session the page reads at start, kept in step with it by the end-to-end tests
// of the first screen.
const AUTH_KEY = 'corvane-auth';

function storage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

function mayHaveSession(store: Storage | undefined): boolean {
  try {
    return store?.getItem(AUTH_KEY) != null;
  } catch {
    return true;
  }
}

// The copy's caption buttons act at once through the shell's bridge, which exists before any
// script runs: a window that ignored minimise or close while the page loads would look hung.
const CAPTION_COMMANDS: Readonly<Record<string, string>> = {
  'window-minimize-btn': 'window:minimize',
  'window-maximize-btn': 'window:toggle_maximize',
  'window-close-btn': 'window:close',
};

interface EarlyBridge {
  invoke?: (command: string) => Promise<unknown>;
}

function runCaptionCommand(button: Element): void {
  const command = CAPTION_COMMANDS[button.id];
  const bridge = (window as { __CORVANE__?: EarlyBridge }).__CORVANE__;
  if (!command || typeof bridge?.invoke !== 'function') return;
  bridge.invoke(command).catch((error: unknown) => console.warn(command, error));
}

/** Notes on the copy what the page must carry over; nothing here may submit or navigate. */
function holdInteractions(screen: HTMLElement): void {
  screen.addEventListener('submit', (event) => event.preventDefault(), true);
  screen.addEventListener(
    'click',
    (event) => {
      const target = event.target instanceof Element ? event.target : null;
      const caption = target?.closest('.ys-caption__btn');
      if (caption) runCaptionCommand(caption);
      else if (target?.closest('#auth-to-sign-up')) screen.dataset.mode = 'sign-up';
      else if (target?.closest('#auth-to-sign-in')) screen.dataset.mode = 'sign-in';
      else if (target?.closest('#auth-lang-btn')) {
        screen.dataset.languageToggled = screen.dataset.languageToggled ? '' : 'yes';
      }
    },
    true,
  );
}

function showFirstScreen(): void {
  const chrome = window.__CORVANE__ ? 'frameless' : 'browser';
  const root = document.documentElement;
  // The boot splash shows its drag strip by this, as the page does once it runs.
  root.setAttribute('data-window-chrome', chrome);
  const store = storage();
  if (mayHaveSession(store)) return;
  const language = storedLanguage(store);
  const scheme = resolveTheme(storedTheme(), systemPrefersDark);
  const variant = `${language}.${scheme}.${chrome}`;
  const template = Array.from(
    document.querySelectorAll<HTMLTemplateElement>('template[data-first-screen]'),
  ).find((candidate) => candidate.dataset.firstScreen?.split(' ').includes(variant));
  const screen = template?.content.firstElementChild?.cloneNode(true);
  if (!(screen instanceof HTMLElement)) return;

  root.lang = language;
  root.setAttribute('data-corvane-theme', 'classic');
  root.setAttribute('data-mantine-color-scheme', scheme);
  root.setAttribute('data-corvane-scheme', scheme);
  root.setAttribute('data-first-screen', 'sign-in');

  holdInteractions(screen);
  template!.after(screen);
  screen.querySelector<HTMLInputElement>('#auth-email')?.focus();
  showHeroAfterFirstFrame(screen);
}

/** The hero is drawn in the frame after the form's (see the first screen's rules in boot.css). */
function showHeroAfterFirstFrame(screen: HTMLElement): void {
  // The outer callback runs as the first frame is made; the inner one, as the next.
  requestAnimationFrame(() =>
    requestAnimationFrame(() => {
      screen.dataset.heroShown = '';
    }),
  );
}

showFirstScreen();
