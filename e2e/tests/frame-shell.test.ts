// The page frame inside the real shell: its own caption buttons drive the frameless window,
// the maximise button follows the window system, and a bundle on trial confirms itself.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pageDist } from '../support/paths.ts';
import { invoke, makeShellHome, waitForBridge } from '../support/shell-bridge.ts';
import { buildSignedShell, signWithTestKey } from '../support/signed-shell.ts';
import { ShellSession } from '../support/webdriver.ts';

const maximizeButton = (s: ShellSession) =>
  s.execute<{ label: string; maximized: string } | null>(
    `const b = document.getElementById('window-maximize-btn');
     return b && { label: b.getAttribute('aria-label'), maximized: b.dataset.maximized };`,
  );

async function waitForLabel(s: ShellSession, label: string) {
  const deadline = Date.now() + 10_000;
  for (;;) {
    const b = await maximizeButton(s);
    if (b?.label === label) return b;
    if (Date.now() > deadline) throw new Error(`maximise button label stayed ${b?.label}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe('caption controls in the real shell', () => {
  let shell: ShellSession;
  beforeAll(async () => {
    shell = await ShellSession.start({ env: makeShellHome().env, windowManager: true });
    await waitForBridge(shell);
  });
  afterAll(() => shell?.stop());

  it('draws the three buttons and a drag region, and maximises and restores the window', async () => {
    // The page's own controls, not the host document's copy drawn before the page ran.
    await shell.waitFor<boolean>(
      "return !!document.getElementById('window-close-btn') && !document.getElementById('first-screen')",
    );
    expect(
      await shell.execute<boolean>(
        "return ['window-minimize-btn', 'window-maximize-btn', 'window-close-btn'].every((id) => document.getElementById(id)) && !!document.querySelector('[data-corvane-drag-region]')",
      ),
    ).toBe(true);
    expect(await shell.execute('return document.documentElement.dataset.windowChrome')).toBe(
      'frameless',
    );
    await waitForLabel(shell, '最大化');

    await shell.execute("document.getElementById('window-maximize-btn').click()");
    await waitForLabel(shell, '还原');
    expect(await invoke(shell, 'window:is_maximized')).toEqual({ ok: true, value: true });

    await shell.execute("document.getElementById('window-maximize-btn').click()");
    await waitForLabel(shell, '最大化');
    expect(await invoke(shell, 'window:is_maximized')).toEqual({ ok: true, value: false });
  });

  it('follows a maximise done by the window system', async () => {
    await shell.command('POST', '/window/maximize', {});
    await waitForLabel(shell, '还原');
  });
});

describe('a web bundle of the real page in the shell', () => {
  const work = mkdtempSync(path.join(os.tmpdir(), 'corvane-frame-bundle-'));
  let shell: ShellSession | undefined;
  afterAll(async () => {
    await shell?.stop();
    rmSync(work, { recursive: true, force: true });
  });

  it('confirms its own start after boot, so the next start keeps it', async () => {
    const binary = buildSignedShell();
    const home = makeShellHome();
    const zip = path.join(work, 'page.zip');
    execFileSync('zip', ['-q', '-r', zip, '.'], { cwd: pageDist });
    const headers = {
      'x-version': '0.9.0',
      'x-signature': signWithTestKey(zip, '0.9.0'),
      'x-native-api': '1',
    };
    shell = await ShellSession.start({ binary, env: home.env });
    await waitForBridge(shell);
    const bytesBase64 = readFileSync(zip).toString('base64');
    expect(await invoke(shell, 'web_update_install', { bytesBase64 }, headers)).toEqual({
      ok: true,
      value: '0.9.0',
    });
    expect(await invoke(shell, 'web_update_apply')).toEqual({ ok: true, value: null });
    await shell.command('POST', '/url', { url: 'corvane://localhost/' });

    const state = () =>
      JSON.parse(readFileSync(path.join(home.updatesDir, 'state.json'), 'utf8')) as {
        active: string | null;
        confirmed: boolean;
      };
    const deadline = Date.now() + 20_000;
    while (!state().confirmed && Date.now() < deadline)
      await new Promise((r) => setTimeout(r, 200));
    expect(state()).toMatchObject({ active: '0.9.0', confirmed: true });

    await shell.stop();
    shell = await ShellSession.start({ binary, env: home.env });
    await waitForBridge(shell);
    expect(await invoke(shell, 'web_update_status')).toMatchObject({
      ok: true,
      value: { webVersion: '0.9.0', fromUpdate: true },
    });
  }, 900_000);
});
