// Web bundles through the real shell: first start, install of a minisign-signed bundle with raw
// bytes and headers, apply (the next request comes from the bundle), a restart without
// confirmation (rollback), and reset. Uses the shell build whose updater key is a test key.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { invoke, makeShellHome, waitForBridge, type ShellHome } from '../support/shell-bridge.ts';
import { buildSignedShell, signWithTestKey } from '../support/signed-shell.ts';
import { ShellSession } from '../support/webdriver.ts';

interface Bundle {
  bytesBase64: string;
  headers: Record<string, string>;
}

function makeBundle(home: ShellHome, version: string): Bundle {
  const dir = path.join(home.root, `bundle-${version}`);
  mkdirSync(path.join(dir, 'assets'), { recursive: true });
  writeFileSync(
    path.join(dir, 'index.html'),
    `<!doctype html><html><head><title>bundle ${version}</title></head>` +
      `<body><h1 id="bundle">bundle ${version}</h1></body></html>`,
  );
  writeFileSync(path.join(dir, 'assets', 'note.txt'), `note ${version}`);
  const zip = path.join(home.root, `bundle-${version}.zip`);
  execFileSync('zip', ['-q', '-r', zip, '.'], { cwd: dir });
  return {
    bytesBase64: readFileSync(zip).toString('base64'),
    headers: {
      'x-version': version,
      'x-signature': signWithTestKey(zip, version),
      'x-native-api': '1',
    },
  };
}

const state = (home: ShellHome) =>
  JSON.parse(readFileSync(path.join(home.updatesDir, 'state.json'), 'utf8')) as {
    active: string | null;
    staged: string | null;
    bad: string[];
  };

describe('web bundle updates in the real shell', () => {
  let binary: string;
  let home: ShellHome;
  let shell: ShellSession | undefined;

  const start = async () => {
    shell = await ShellSession.start({ binary, env: home.env });
    await waitForBridge(shell);
    return shell;
  };
  const stop = async () => {
    await shell?.stop();
    shell = undefined;
  };
  const heading = (s: ShellSession) =>
    s.waitFor<string>(
      "return document.readyState === 'complete' && (document.querySelector('#bundle, #root h1')?.textContent)",
    );

  beforeAll(() => {
    binary = buildSignedShell();
    home = makeShellHome();
  }, 900_000);
  afterAll(stop);

  it('reports the built-in page on a first start and writes the default state', async () => {
    const s = await start();
    expect(await invoke(s, 'web_update_status')).toEqual({
      ok: true,
      value: {
        appVersion: '0.2.2',
        nativeApi: 1,
        embeddedWebVersion: '0.2.1',
        webVersion: '0.2.1',
        fromUpdate: false,
        staged: null,
        dev: false,
        portable: false,
      },
    });
    expect(state(home)).toMatchObject({ active: null, staged: null, bad: [] });
    // Key order as the page sees it (WebDriver's own JSON would reorder the keys on the way out).
    const keys = await s.executeAsync<string>(
      `const done = arguments[0];
       window.__CORVANE__.invoke('web_update_status').then((v) => done(Object.keys(v).join(',')));`,
    );
    expect(keys).toBe(
      'appVersion,nativeApi,embeddedWebVersion,webVersion,fromUpdate,staged,dev,portable',
    );
  });

  it('installs a signed bundle sent as raw bytes and switches to it on apply', async () => {
    const s = shell!;
    const bundle = makeBundle(home, '0.3.0');
    expect(await invoke(s, 'web_update_apply')).toEqual({
      ok: false,
      error: 'no update is staged',
    });
    expect(await invoke(s, 'web_update_install', bundle, bundle.headers)).toEqual({
      ok: true,
      value: '0.3.0',
    });
    expect(await invoke(s, 'web_update_status')).toMatchObject({
      value: { staged: '0.3.0', fromUpdate: false },
    });
    expect(await invoke(s, 'web_update_apply')).toEqual({ ok: true, value: null });

    // The very next request is answered from the bundle, routes included, with the policy.
    await s.command('POST', '/url', { url: 'corvane://localhost/jobs/42' });
    expect(await heading(s)).toBe('bundle 0.3.0');
    const served = await s.executeAsync<{ note: string; csp: string | null }>(
      `const done = arguments[0];
       Promise.all([fetch('/assets/note.txt').then((r) => r.text()),
                    fetch('/').then((r) => r.headers.get('content-security-policy'))])
         .then(([note, csp]) => done({ note, csp }), (e) => done({ note: String(e), csp: null }));`,
    );
    expect(served.note).toBe('note 0.3.0');
    expect(served.csp).toContain("script-src 'self' 'wasm-unsafe-eval'");
    expect(await invoke(s, 'web_update_status')).toMatchObject({
      value: { webVersion: '0.3.0', fromUpdate: true, staged: null },
    });
  });

  it('rolls back at the next start when the bundle never confirmed', async () => {
    await stop();
    const s = await start();
    expect(await heading(s)).toBe('VELK 启澜');
    expect(s.driverLog()).toContain('web update 0.3.0 did not start; rolling back');
    expect(await invoke(s, 'web_update_status')).toMatchObject({
      value: { fromUpdate: false, webVersion: '0.2.1' },
    });
    expect(state(home)).toMatchObject({ active: null, bad: ['0.3.0'] });
    const again = makeBundle(home, '0.3.0');
    expect(await invoke(s, 'web_update_install', again, again.headers)).toEqual({
      ok: false,
      error: '0.3.0 failed to start before',
    });
  });

  it('confirms a bundle on trial and resets to the built-in page without a restart', async () => {
    const s = shell!;
    const bundle = makeBundle(home, '0.3.1');
    expect(await invoke(s, 'web_update_install', bundle, bundle.headers)).toMatchObject({
      ok: true,
    });
    expect(await invoke(s, 'web_update_apply')).toEqual({ ok: true, value: null });
    await s.command('POST', '/url', { url: 'corvane://localhost/' });
    expect(await heading(s)).toBe('bundle 0.3.1');
    expect(await invoke(s, 'web_update_confirm')).toEqual({ ok: true, value: null });
    expect(state(home)).toMatchObject({ active: '0.3.1', confirmed: true, launches: 0 });

    expect(await invoke(s, 'web_update_reset')).toEqual({ ok: true, value: null });
    await s.command('POST', '/url', { url: 'corvane://localhost/' });
    expect(await heading(s)).toBe('VELK 启澜');
    expect(state(home)).toMatchObject({ active: null, staged: null, bad: ['0.3.0'] });
    expect(existsSync(path.join(home.updatesDir, '0.3.1'))).toBe(false);
  });
});
