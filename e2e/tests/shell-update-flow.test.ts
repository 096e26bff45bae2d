// Web updates from end to end in the real shell: a release published into the local
// backend's app-updates bucket with the publishing tool is found by the page's scheduled
// check, downloaded with progress, offered in a toast, switched to, kept across a restart and
// left again; a bundle needing a newer app and bundles with bad signatures are refused with
// the card saying why, while the program keeps running on its current page.
//
// The shell's built-in page is a default build, which talks to the local backend at its
// default address, so the backend here listens on that port.
import { execFile, execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startBackend } from '../../backend/local/src/server.ts';
import { seed, type SeedResult } from '../../backend/local/src/seed.ts';
import { restClient, type Backend } from '../support/hub.ts';
import { pageDist, repoRoot } from '../support/paths.ts';
import { invoke, makeShellHome, waitForBridge, type ShellHome } from '../support/shell-bridge.ts';
import { buildSignedShell, testSecretKey } from '../support/signed-shell.ts';
import { ShellSession } from '../support/webdriver.ts';

const DEFAULT_BACKEND_PORT = 54421;
const publishScript = path.join(repoRoot, 'tools', 'release', 'publish', 'publish.sh');

let backend: Backend;
let seeded: SeedResult;
let backendDir: string;
let binary: string;
let home: ShellHome;
let shell: ShellSession | undefined;
let session: unknown;

// Asynchronous: the backend answers the script's uploads from this same process.
function publish(args: string[], keyFile = testSecretKey): Promise<void> {
  return new Promise((resolve, reject) =>
    execFile(
      'bash',
      [publishScript, '--url', backend.url, '--dist', pageDist, ...args],
      {
        env: {
          ...process.env,
          SUPABASE_SERVICE_ROLE_KEY: backend.serviceRoleKey,
          CORVANE_UPDATE_KEY_FILE: keyFile,
        },
      },
      (error, _out, stderr) => (error ? reject(new Error(stderr)) : resolve()),
    ),
  );
}

async function rewriteWebManifest(change: Record<string, unknown>) {
  const storage = restClient(backend).storage.from('app-updates');
  const { data, error } = await storage.download('web/latest.json');
  if (error) throw error;
  const manifest = { ...(JSON.parse(await data.text()) as object), ...change };
  const up = await storage.upload('web/latest.json', JSON.stringify(manifest), {
    upsert: true,
    contentType: 'application/json',
    cacheControl: '0',
  });
  if (up.error) throw up.error;
}

const stateFile = () =>
  JSON.parse(readFileSync(path.join(home.updatesDir, 'state.json'), 'utf8')) as {
    active: string | null;
    confirmed: boolean;
    staged: string | null;
    bad: string[];
  };

async function startShell() {
  shell = await ShellSession.start({ binary, env: home.env });
  await waitForBridge(shell);
  return shell;
}

async function stopShell() {
  await shell?.stop();
  shell = undefined;
}

/** Signs the administrator in, in English, and opens /settings; the page loads afresh. */
async function openSettings(s: ShellSession) {
  await s.execute(
    `localStorage.setItem('corvane-auth', arguments[0]);
     localStorage.setItem('corvane-locale', 'en');`,
    JSON.stringify(session),
  );
  await s.command('POST', '/url', { url: 'corvane://localhost/settings' });
  await s.waitFor<boolean>("return !!document.getElementById('settings-check-updates')", 20_000);
}

const text = (s: ShellSession, selector: string) =>
  s.execute<string | null>(
    `return document.querySelector(arguments[0])?.textContent ?? null;`,
    selector,
  );

/** Runs a check from the card's button and waits until it has ended. */
async function checkNow(s: ShellSession) {
  const idle =
    "const b = document.getElementById('settings-check-updates'); return !!b && b.getAttribute('aria-busy') === 'false'";
  await s.waitFor<boolean>(idle, 30_000);
  await s.execute(
    `const b = document.getElementById('settings-check-updates');
     window.__checkStarted = false;
     new MutationObserver(() => {
       if (b.getAttribute('aria-busy') === 'true') window.__checkStarted = true;
     }).observe(b, { attributes: true });
     b.click();`,
  );
  await s.waitFor<boolean>(`if (!window.__checkStarted) return false; ${idle}`, 30_000);
}

const waitForText = (s: ShellSession, selector: string, expected: string) =>
  s.waitFor<boolean>(
    `return document.querySelector(${JSON.stringify(selector)})?.textContent === ${JSON.stringify(expected)};`,
    20_000,
  );

const status = async (s: ShellSession) => {
  const r = await invoke(s, 'web_update_status');
  if (!r.ok) throw new Error(String(r.error));
  return r.value as { webVersion: string; fromUpdate: boolean; staged: string | null };
};

beforeAll(async () => {
  binary = buildSignedShell();
  home = makeShellHome('corvane-update-flow-');
  backendDir = mkdtempSync(path.join(os.tmpdir(), 'corvane-update-flow-backend-'));
  backend = await startBackend({ dataDir: backendDir, port: DEFAULT_BACKEND_PORT });
  seeded = await seed(backend);
  const signIn = await restClient(backend, backend.anonKey).auth.signInWithPassword({
    email: seeded.admin.email,
    password: seeded.admin.password,
  });
  if (signIn.error) throw signIn.error;
  session = signIn.data.session;
}, 900_000);

afterAll(async () => {
  await stopShell();
  await backend?.stop();
  if (backendDir) rmSync(backendDir, { recursive: true, force: true });
});

describe('web updates published to the bucket', () => {
  it('are found by the first check, downloaded with progress and switched to from the toast', async () => {
    await publish(['--web-version', '0.3.0']);
    const s = await startShell();
    await openSettings(s);
    // The download of a local bundle is quick: record every state of the progress bar.
    await s.execute(
      `window.__webProgress = [];
       new MutationObserver(() => {
         const bar = document.querySelector('[data-download="web"]');
         if (bar) window.__webProgress.push(bar.textContent);
       }).observe(document.body, { subtree: true, childList: true, characterData: true });`,
    );
    await waitForText(s, '#settings-web-version', 'v0.2.1 · built in');

    // The scheduled check runs 8 s after the page started.
    await s.waitFor<boolean>(
      "return [...document.querySelectorAll('.mantine-Notification-title')].some((e) => e.textContent === 'UI update ready')",
      40_000,
    );
    const progress = await s.execute<string[]>('return window.__webProgress');
    expect(progress.length).toBeGreaterThan(0);
    expect(progress.some((p) => /^Downloading UI update 0\.3\.0….*\d+(\.\d)? [KM]B/.test(p))).toBe(
      true,
    );
    expect(await text(s, '#settings-web-update')).toContain('UI 0.3.0 is downloaded.');
    expect(stateFile()).toMatchObject({ staged: '0.3.0', active: null });

    await s.execute("document.querySelector('.ys-update-toast-action').click()");
    await waitForText(s, '#settings-web-version', 'v0.3.0 · hot update');
    expect(await status(s)).toMatchObject({ webVersion: '0.3.0', fromUpdate: true, staged: null });
    // The reloaded page, served from the bundle, confirms itself.
    for (let i = 0; i < 50 && !stateFile().confirmed; i++)
      await new Promise((r) => setTimeout(r, 200));
    expect(stateFile()).toMatchObject({ active: '0.3.0', confirmed: true, bad: [] });
  }, 120_000);

  it('keep the bundle across a restart, and go back to the built-in page on request', async () => {
    await stopShell();
    const s = await startShell();
    expect(await status(s)).toMatchObject({ webVersion: '0.3.0', fromUpdate: true });
    await openSettings(s);
    await waitForText(s, '#settings-web-version', 'v0.3.0 · hot update');

    await s.execute("document.getElementById('settings-reset-web').click()");
    await waitForText(s, '#settings-web-version', 'v0.2.1 · built in');
    expect(await status(s)).toMatchObject({ webVersion: '0.2.1', fromUpdate: false });
    expect(await text(s, '#settings-reset-web')).toBeNull();
    expect(existsSync(path.join(home.updatesDir, '0.3.0'))).toBe(false);
  }, 120_000);

  it('leave a bundle that needs a newer app alone and say so', async () => {
    await publish(['--web-version', '0.4.0', '--native-api', '2']);
    const s = shell!;
    await checkNow(s);
    expect(await text(s, '.ys-update-needs-app')).toBe(
      'UI 0.4.0 needs a newer app. Update the app first.',
    );
    expect(await text(s, '[data-download="web"]')).toBeNull();
    expect(stateFile()).toMatchObject({ staged: null, active: null });
    expect(existsSync(path.join(home.updatesDir, '0.4.0'))).toBe(false);
  }, 60_000);

  it('refuse a bundle with a bad or mismatched signature, with the reason in the card', async () => {
    const keys = mkdtempSync(path.join(os.tmpdir(), 'corvane-other-key-'));
    const otherKey = path.join(keys, 'other.key');
    execFileSync(
      'minisign',
      ['-G', '-W', '-f', '-p', path.join(keys, 'other.pub'), '-s', otherKey],
      {
        stdio: 'ignore',
      },
    );
    const s = shell!;
    try {
      await publish(['--web-version', '0.5.0'], otherKey);
      await checkNow(s);
      expect(await text(s, '.ys-update-failed .ys-error-text')).toBe(
        'Checking or downloading updates failed: The request could not be completed. Try again, or pass the details on to support.',
      );
      expect(await text(s, '.ys-update-failed .ys-error-details')).toBe(
        "the bundle's signature is invalid",
      );

      await publish(['--web-version', '0.5.1']);
      await rewriteWebManifest({ version: '0.5.0' });
      await checkNow(s);
      expect(await text(s, '.ys-update-failed .ys-error-details')).toBe(
        'the bundle was signed for 0.5.1, not 0.5.0',
      );
    } finally {
      rmSync(keys, { recursive: true, force: true });
    }
    expect(stateFile()).toMatchObject({ staged: null, active: null });
    // No bundle folder, finished or partial, was left behind.
    expect(readdirSync(home.updatesDir).filter((name) => !name.startsWith('state.json'))).toEqual(
      [],
    );
    expect(await status(s)).toMatchObject({ webVersion: '0.2.1', fromUpdate: false });
    expect(await text(s, '#settings-web-version')).toBe('v0.2.1 · built in');
  }, 60_000);
});
