// Helpers for driving the shell's command bridge from a WebDriver session, and for giving
// each shell run its own empty home so tests never touch the real user's data.
import { mkdtempSync, mkdirSync, readdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import { artifactsDir } from './paths.ts';
import type { ShellSession } from './webdriver.ts';

/** The XDG folders and temporary folder of one test home. */
export interface ShellHomeEnv {
  HOME: string;
  XDG_DATA_HOME: string;
  XDG_CONFIG_HOME: string;
  XDG_CACHE_HOME: string;
  TMPDIR: string;
  [name: string]: string;
}

export interface ShellHome {
  root: string;
  env: ShellHomeEnv;
  downloads: string;
  updatesDir: string;
}

// Homes made by this test process, removed when it exits; a killed worker leaves them under
// e2e/.artifacts, which `make clean` removes.
const homes: string[] = [];
process.once('exit', () => {
  for (const h of homes) rmSync(h, { recursive: true, force: true });
});

/** A fresh HOME with XDG folders inside it and an existing Downloads folder. */
export function makeShellHome(prefix = 'corvane-home-'): ShellHome {
  const parent = path.join(artifactsDir, 'homes');
  mkdirSync(parent, { recursive: true });
  const root = mkdtempSync(path.join(parent, prefix));
  homes.push(root);
  const downloads = path.join(root, 'Downloads');
  mkdirSync(downloads, { recursive: true });
  const env = {
    HOME: root,
    XDG_DATA_HOME: path.join(root, 'data'),
    XDG_CONFIG_HOME: path.join(root, 'config'),
    XDG_CACHE_HOME: path.join(root, 'cache'),
    TMPDIR: path.join(root, 'tmp'),
  };
  mkdirSync(env.TMPDIR, { recursive: true });
  return {
    root,
    env,
    downloads,
    updatesDir: path.join(env.XDG_DATA_HOME, 'com.velk.corvane', 'web-updates'),
  };
}

export type InvokeResult = { ok: true; value: unknown } | { ok: false; error: unknown };

/**
 * Calls window.__CORVANE__.invoke in the page. `args` is JSON, or `{ bytesBase64 }` to send
 * raw bytes. Settles with the reply or the error string.
 */
export async function invoke(
  shell: ShellSession,
  cmd: string,
  args?: unknown,
  headers?: Record<string, string>,
): Promise<InvokeResult> {
  return shell.executeAsync<InvokeResult>(
    `const [cmd, args, headers, done] = arguments;
     let payload = args;
     if (args && typeof args === 'object' && 'bytesBase64' in args) {
       payload = Uint8Array.from(atob(args.bytesBase64), (c) => c.charCodeAt(0));
     }
     window.__CORVANE__.invoke(cmd, payload, { headers: headers || {} })
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
    cmd,
    args ?? null,
    headers ?? null,
  );
}

/** Waits until the page origin has loaded and the bridge is present. */
export async function waitForBridge(shell: ShellSession): Promise<void> {
  await shell.waitFor<boolean>(
    "return document.readyState === 'complete' && typeof window.__CORVANE__ === 'object'",
  );
}

/** Every path below `root`, relative to it, folders included. */
export function listTree(root: string, rel = ''): string[] {
  const out: string[] = [];
  for (const e of readdirSync(path.join(root, rel), { withFileTypes: true })) {
    const p = path.join(rel, e.name);
    out.push(p);
    if (e.isDirectory()) out.push(...listTree(root, p));
  }
  return out;
}

/** Paths in a home that the shell itself (not the toolkit) would have written. */
export const isShellDataPath = (p: string) => /corvane|persisted-scope|web-updates/i.test(p);
