// The sign-in screen the host document draws, in the real shell: its chooser is an inline
// script, which the shell's content policy allows by the hash the page table computed from the
// built-in document. A downloaded bundle's document gets the same list: the same document shows
// its screen; one whose chooser differs is refused by the policy and the page still starts.
import { createHash } from 'node:crypto';
import {
  cpSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  renameSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { afterAll, describe, expect, it } from 'vitest';
import { pageDist } from '../support/paths.ts';
import { invoke, makeShellHome, waitForBridge } from '../support/shell-bridge.ts';
import { buildSignedShell, signWithTestKey } from '../support/signed-shell.ts';
import { ShellSession } from '../support/webdriver.ts';

const INLINE_SCRIPT = /<script\b(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g;

const scriptSrc = (policy: string) =>
  policy
    .split(';')
    .map((directive) => directive.trim().split(/\s+/))
    .find(([name]) => name === 'script-src')
    ?.slice(1) ?? [];

const hashOf = (script: string) =>
  `'sha256-${createHash('sha256').update(script, 'utf8').digest('base64')}'`;

/** The document and its policy as the shell serves them to the page. */
function servedDocument(shell: ShellSession) {
  return shell.executeAsync<{ policy: string; html: string }>(
    `const done = arguments[arguments.length - 1];
     fetch('/').then(async (r) =>
       done({ policy: r.headers.get('content-security-policy') ?? '', html: await r.text() }));`,
  );
}

// Start-up waits until the test lets it go, so what the document drew stays to be looked at.
const HOLD_START_UP =
  'await new Promise((go) => { const t = setInterval(() => { ' +
  'if (window.__startUpReleased) { clearInterval(t); go(); } }, 50); });\n';

/** Gives files in `assets` other names, in every script and in the document that name them. */
function renameAssets(root: string, renames: ReadonlyArray<readonly [string, string]>) {
  const assets = path.join(root, 'assets');
  for (const [from, to] of renames) renameSync(path.join(assets, from), path.join(assets, to));
  const naming = readdirSync(assets)
    .filter((f) => f.endsWith('.js'))
    .map((f) => path.join(assets, f))
    .concat(path.join(root, 'index.html'));
  for (const file of naming) {
    let text = readFileSync(file, 'utf8');
    for (const [from, to] of renames) text = text.replaceAll(from, to);
    writeFileSync(file, text);
  }
}

/** A bundle of the built page whose start-up is held; `editDocument` may change its document. */
function heldBundle(work: string, name: string, editDocument = (html: string) => html): string {
  const root = path.join(work, name);
  cpSync(pageDist, root, { recursive: true });
  const assets = path.join(root, 'assets');
  const startUp = readdirSync(assets).find((f) => /^start-[^.]+\.js$/.test(f));
  const entry = readdirSync(assets).find((f) => /^index-[^.]+\.js$/.test(f));
  if (!startUp || !entry) throw new Error('no entry or start-up chunk in the built page');
  const startUpFile = path.join(assets, startUp);
  writeFileSync(startUpFile, HOLD_START_UP + readFileSync(startUpFile, 'utf8'));
  // The held files under names of their own: the web view may keep the built-in page's entry
  // and start-up, which have the same addresses, in its memory cache and run those instead.
  renameAssets(root, [
    [startUp, startUp.replace(/^start-/, 'start-held-')],
    [entry, entry.replace(/^index-/, 'index-held-')],
  ]);
  const index = path.join(root, 'index.html');
  writeFileSync(index, editDocument(readFileSync(index, 'utf8')));
  const zip = path.join(work, `${name}.zip`);
  execFileSync('zip', ['-q', '-r', zip, '.'], { cwd: root });
  return zip;
}

/** A shell of its own whose active page is `zip`, open at the page's root. */
async function shellWithBundle(binary: string, zip: string): Promise<ShellSession> {
  const shell = await ShellSession.start({ binary, env: makeShellHome().env });
  await waitForBridge(shell);
  const headers = {
    'x-version': '0.9.0',
    'x-signature': signWithTestKey(zip, '0.9.0'),
    'x-native-api': '1',
  };
  const bytesBase64 = readFileSync(zip).toString('base64');
  expect(await invoke(shell, 'web_update_install', { bytesBase64 }, headers)).toMatchObject({
    ok: true,
  });
  expect(await invoke(shell, 'web_update_apply')).toEqual({ ok: true, value: null });
  await shell.command('POST', '/url', { url: 'corvane://localhost/' });
  return shell;
}

const visible = (shell: ShellSession, selector: string) =>
  shell.execute<boolean>(
    `const e = document.querySelector(arguments[0]);
     return !!e && getComputedStyle(e).display !== 'none' && e.getClientRects().length > 0;`,
    selector,
  );

describe('the document’s chooser in the real shell', () => {
  const work = mkdtempSync(path.join(os.tmpdir(), 'corvane-first-screen-shell-'));
  let shell: ShellSession | undefined;
  afterAll(async () => {
    await shell?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  it('serves the built-in document with the hash of each of its inline scripts', async () => {
    shell = await ShellSession.start({ env: makeShellHome().env });
    await waitForBridge(shell);
    const { policy, html } = await servedDocument(shell);
    const scripts = [...html.matchAll(INLINE_SCRIPT)].map((m) => m[1]!);
    expect(scripts.length).toBeGreaterThan(0);
    const allowed = scriptSrc(policy);
    expect(allowed).toEqual(expect.arrayContaining(["'self'", ...scripts.map(hashOf)]));
    expect(allowed).not.toContain("'unsafe-inline'");
    await shell.stop();
    shell = undefined;
  });

  it('shows the copy of the sign-in screen from a bundle of the same document', async () => {
    const binary = buildSignedShell();
    shell = await shellWithBundle(binary, heldBundle(work, 'same'));
    await shell.waitFor<boolean>("return document.readyState === 'complete'");
    // Start-up is held: what shows is the document's own doing, the chooser's copy.
    expect(await visible(shell, '#first-screen #auth-email')).toBe(true);
    expect(await visible(shell, '#boot-splash')).toBe(false);
    expect(await shell.execute('return document.documentElement.dataset.firstScreen')).toBe(
      'sign-in',
    );
    expect(await shell.execute('return document.documentElement.dataset.windowChrome')).toBe(
      'frameless',
    );
    await shell.execute('window.__startUpReleased = true');
    await shell.waitFor<boolean>(
      "return !!document.getElementById('signin-screen') && !document.getElementById('first-screen')",
      30_000,
    );
    await shell.stop();
    shell = undefined;
  }, 900_000);

  it('keeps the boot splash when a bundle’s chooser is not the built-in one, and starts', async () => {
    const binary = buildSignedShell();
    // Another chooser: the same script with a comment in front, so another hash.
    const zip = heldBundle(work, 'other', (html) =>
      html.replace(/<script>(?=[^<])/, '<script>/* another chooser */'),
    );
    shell = await shellWithBundle(binary, zip);
    // The bundle's own document, loaded: not the built-in one it replaces, whose page may
    // already have started.
    await shell.waitFor<boolean>(
      "return document.readyState === 'complete' && [...document.scripts].some((s) => s.text.startsWith('/* another chooser */'))",
    );
    const { html } = await servedDocument(shell);
    expect(html).toContain('/* another chooser */');
    expect(await shell.execute("return document.getElementById('first-screen')")).toBeNull();
    expect(await visible(shell, '#boot-splash')).toBe(true);
    await shell.execute('window.__startUpReleased = true');
    await shell.waitFor<boolean>(
      "return !!document.getElementById('auth-email') && !document.getElementById('boot-splash')",
      30_000,
    );
  }, 900_000);
});
