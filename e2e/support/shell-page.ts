// The app as the real shell shows it: the built-in page, a default build, talks to the local
// backend at its default address (the shell's content policy allows no other), so tests that
// sign in to it start their backend on that port. Helpers here drive the page in the shell's
// window through WebDriver: stored choices, reloads, in-page navigation and window sizes.
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { startBackend } from '../../backend/local/src/server.ts';
import { seed, type SeedResult } from '../../backend/local/src/seed.ts';
import { restClient, type Backend } from './hub.ts';
import { waitForBridge } from './shell-bridge.ts';
import type { ShellSession } from './webdriver.ts';

export const DEFAULT_BACKEND_PORT = 54421;

export interface DefaultBackend {
  backend: Backend;
  seeded: SeedResult;
  /** The administrator's session, as the page keeps it in its storage. */
  adminSession: string;
  stop(): Promise<void>;
}

/** A seeded backend on the default port, in a folder of its own that `stop` removes. */
export async function startDefaultBackend(): Promise<DefaultBackend> {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-shell-backend-'));
  const backend = await startBackend({ dataDir: dir, port: DEFAULT_BACKEND_PORT });
  const seeded = await seed(backend);
  const signIn = await restClient(backend, backend.anonKey).auth.signInWithPassword({
    email: seeded.admin.email,
    password: seeded.admin.password,
  });
  if (signIn.error) throw signIn.error;
  return {
    backend,
    seeded,
    adminSession: JSON.stringify(signIn.data.session),
    stop: async () => {
      await backend.stop();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export interface StoredChoices {
  theme?: 'dark' | 'light';
  locale?: 'en' | 'zh-CN';
  /** The session to keep (signed in), or null for signed out. */
  session?: string | null;
  /** Whether the side rail stays open. */
  menuPinned?: boolean;
}

/** Stores the choices and loads the page again, as a new start of the app with them would. */
export async function reloadWith(shell: ShellSession, choices: StoredChoices): Promise<void> {
  await shell.execute(
    `const [choices] = arguments;
     if (choices.theme) localStorage.setItem('corvane-theme', JSON.stringify(choices.theme));
     if (choices.locale) localStorage.setItem('corvane-locale', choices.locale);
     if (choices.menuPinned !== undefined) {
       localStorage.setItem('corvane-menu-pinned', JSON.stringify(choices.menuPinned));
     }
     if (choices.session === null) localStorage.removeItem('corvane-auth');
     else if (choices.session) localStorage.setItem('corvane-auth', choices.session);
     // The old document still answers until the reload replaces it: the mark tells them apart.
     window.__beforeReload = true;
     location.reload();`,
    choices,
  );
  await shell.waitFor<boolean>('return window.__beforeReload !== true;', 30_000);
  await waitForBridge(shell);
}

/** Navigates inside the page (no reload), as a click on a link does. */
export async function navigateIn(shell: ShellSession, to: string): Promise<void> {
  await shell.execute(
    `history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));`,
    to,
  );
}

/** Sizes the window's page area (the window is frameless) and waits for the page to see it. */
export async function resizeWindow(
  shell: ShellSession,
  size: { width: number; height: number },
): Promise<void> {
  await shell.command('POST', '/window/rect', size);
  await shell.waitFor<boolean>(
    `return innerWidth === ${size.width} && innerHeight === ${size.height};`,
  );
}

/**
 * Runs `fn` (a function that uses nothing from its surroundings, as the page checks are) in
 * the page and gives its result; a rejection becomes an error here.
 */
export async function runInPage<T>(shell: ShellSession, fn: () => T | Promise<T>): Promise<T> {
  const outcome = await shell.executeAsync<{ value?: T; error?: string }>(
    `const done = arguments[arguments.length - 1];
     Promise.resolve()
       .then(${fn.toString()})
       .then((value) => done({ value }), (e) => done({ error: String(e && e.stack || e) }));`,
  );
  if (outcome.error !== undefined) throw new Error(`in the page: ${outcome.error}`);
  return outcome.value as T;
}
