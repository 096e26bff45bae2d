// The command bridge of the real shell, driven through the page with WebDriver: presence only
// in the page origin, the invoke key, the framework's error texts, the capability, channels,
// scoped file writes, the opener's scope, window control and export_pdf.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { invoke, makeShellHome, waitForBridge, type ShellHome } from '../support/shell-bridge.ts';
import { serveStatic, type StaticServer } from '../support/static-server.ts';
import { ShellSession } from '../support/webdriver.ts';

const b64 = (s: string) => Buffer.from(s).toString('base64');

// Print dialogs currently mapped on the X display (the GTK dialog is titled "Print").
function printDialogs(display: string): number {
  const tree = execFileSync('xwininfo', ['-root', '-tree', '-display', display], {
    encoding: 'utf8',
  });
  return tree.split('\n').filter((l) => /"Print"/.test(l)).length;
}

describe('the command bridge in the real shell', () => {
  let shell: ShellSession;
  let home: ShellHome;

  beforeAll(async () => {
    home = makeShellHome();
    shell = await ShellSession.start({ env: home.env, windowManager: true });
    await waitForBridge(shell);
  });
  afterAll(async () => {
    await shell?.stop();
  });

  it('answers with the framework texts before any command body runs', async () => {
    const cases: Array<[string, unknown, string]> = [
      ['web_update_Status', {}, 'Command web_update_Status not found'],
      ['no_such_command', {}, 'Command no_such_command not found'],
      ['fs:read_file', { path: home.downloads }, 'Command fs:read_file not allowed by ACL'],
      ['fs:remove', { path: home.downloads }, 'Command fs:remove not allowed by ACL'],
      ['dialog:message', { message: 'hi' }, 'Command dialog:message not allowed by ACL'],
      ['updater:check', {}, 'Command updater:check not allowed by ACL'],
      ['window:set_title', { title: 'x' }, 'Command window:set_title not allowed by ACL'],
      [
        'export_pdf',
        { path: 5 },
        'invalid args `path` for command `export_pdf`: invalid type: number `5`, expected a string or null',
      ],
      ['app_update_check', {}, 'command app_update_check missing required key endpoint'],
      [
        'app_update_install',
        { endpoint: 'https://x.example/latest.json', onProgress: 'nope' },
        'invalid args `onProgress` for command `app_update_install`: invalid type: string "nope", expected a channel',
      ],
      ['fs:exists', {}, 'command fs:exists missing required key path'],
    ];
    for (const [cmd, args, text] of cases) {
      expect(await invoke(shell, cmd, args), cmd).toEqual({ ok: false, error: text });
    }
  });

  it('gives web_update_install its raw body and headers', async () => {
    const headers = { 'x-version': '9.9.9', 'x-signature': b64('x'), 'x-native-api': '1' };
    expect(await invoke(shell, 'web_update_install', { not: 'bytes' }, headers)).toEqual({
      ok: false,
      error: 'expected the bundle as raw bytes',
    });
    expect(await invoke(shell, 'web_update_install', { bytesBase64: b64('PK') })).toEqual({
      ok: false,
      error: 'missing x-version',
    });
    const noApi = Object.fromEntries(
      Object.entries(headers).filter(([name]) => name !== 'x-native-api'),
    );
    expect(await invoke(shell, 'web_update_install', { bytesBase64: b64('PK') }, noApi)).toEqual({
      ok: false,
      error: 'missing x-native-api',
    });
  });

  it('refuses bridge requests without the invoke key', async () => {
    const status = await shell.executeAsync<number | string>(
      `const done = arguments[0];
       fetch('ipc://localhost/web_update_status', { method: 'POST', body: '{}',
         headers: { 'Content-Type': 'application/json' } })
         .then((r) => done(r.status), (e) => done(String(e)));`,
    );
    expect(status).toBe(403);
  });

  it('delivers channel messages in the order they were sent', async () => {
    const received = await shell.executeAsync<unknown[]>(
      `const done = arguments[0];
       const got = [];
       (async () => {
         const unlisten = await window.__CORVANE__.listen('e2e-order', (m) => got.push(m.payload));
         await Promise.all(Array.from({ length: 60 }, (_, i) =>
           window.__CORVANE__.emit('e2e-order', i)));
         const t0 = Date.now();
         while (got.length < 60 && Date.now() - t0 < 10000) await new Promise((r) => setTimeout(r, 20));
         await unlisten();
         done(got);
       })().catch((e) => done(String(e)));`,
    );
    expect(received).toHaveLength(60);
    // Emits race each other, but each listener sees one message per emit, in delivery order.
    expect([...(received as number[])].sort((a, b) => a - b)).toEqual(
      Array.from({ length: 60 }, (_, i) => i),
    );
    const sequential = await shell.executeAsync<unknown[]>(
      `const done = arguments[0];
       const got = [];
       (async () => {
         await window.__CORVANE__.listen('e2e-seq', (m) => got.push(m.payload));
         for (let i = 0; i < 20; i++) await window.__CORVANE__.emit('e2e-seq', { i });
         const t0 = Date.now();
         while (got.length < 20 && Date.now() - t0 < 10000) await new Promise((r) => setTimeout(r, 20));
         done(got);
       })().catch((e) => done(String(e)));`,
    );
    expect(sequential).toEqual(Array.from({ length: 20 }, (_, i) => ({ i })));
  });

  it('drops what was under way for a page that reloads, and serves the new one', async () => {
    await shell.execute(
      `window.__e2eOldDocument = true;
       window.__CORVANE__.listen('e2e-reload', () => {}).then(() => {
         for (let i = 0; i < 200; i++) window.__CORVANE__.emit('e2e-reload', i).catch(() => {});
         location.reload();
       });
       return null;`,
    );
    await shell.waitFor<boolean>(
      "return window.__e2eOldDocument === undefined && document.readyState === 'complete' && typeof window.__CORVANE__ === 'object'",
    );
    // The new page's first channel has the same number as the old page's listener had; only
    // its own listener may reach it.
    const got = await shell.executeAsync<unknown[]>(
      `const done = arguments[0];
       const got = [];
       (async () => {
         await window.__CORVANE__.listen('e2e-reload', (m) => got.push(m.payload));
         await window.__CORVANE__.emit('e2e-reload', 'fresh');
         const t0 = Date.now();
         while (got.length === 0 && Date.now() - t0 < 10000) await new Promise((r) => setTimeout(r, 20));
         await new Promise((r) => setTimeout(r, 300)); // room for a stray second delivery
         done(got);
       })().catch((e) => done([String(e)]));`,
    );
    expect(got).toEqual(['fresh']);
  });

  it('writes inside Downloads and refuses paths outside it', async () => {
    const inside = path.join(home.downloads, 'report 1.txt');
    expect(
      await invoke(
        shell,
        'fs:write_file',
        { bytesBase64: b64('hello') },
        {
          'x-path': encodeURIComponent(inside),
        },
      ),
    ).toEqual({ ok: true, value: null });
    expect(readFileSync(inside, 'utf8')).toBe('hello');
    expect(await invoke(shell, 'fs:exists', { path: inside })).toEqual({ ok: true, value: true });

    const outside = path.join(home.root, 'outside.txt');
    const escapes = [
      outside,
      path.join(home.downloads, '..', 'outside.txt'),
      '/etc/hostname',
      'relative.txt',
    ];
    mkdirSync(path.join(home.root, 'elsewhere'), { recursive: true });
    symlinkSync(path.join(home.root, 'elsewhere'), path.join(home.downloads, 'link-out'));
    escapes.push(path.join(home.downloads, 'link-out', 'planted.txt'));
    for (const p of escapes) {
      expect(
        await invoke(
          shell,
          'fs:write_file',
          { bytesBase64: b64('x') },
          {
            'x-path': encodeURIComponent(p),
          },
        ),
        p,
      ).toEqual({ ok: false, error: `forbidden path: ${p}` });
    }
    expect(existsSync(outside)).toBe(false);
    expect(existsSync(path.join(home.root, 'elsewhere', 'planted.txt'))).toBe(false);

    // An open file takes several writes, then is released.
    const opened = await invoke(shell, 'fs:open', {
      path: path.join(home.downloads, 'parts.bin'),
      options: { write: true, create: true, truncate: true },
    });
    expect(opened.ok).toBe(true);
    const rid = String((opened as { value: number }).value);
    for (const part of ['ab', 'cd']) {
      expect(await invoke(shell, 'fs:write', { bytesBase64: b64(part) }, { 'x-rid': rid })).toEqual(
        { ok: true, value: 2 },
      );
    }
    expect(await invoke(shell, 'resources:close', { rid: Number(rid) })).toEqual({
      ok: true,
      value: null,
    });
    expect(readFileSync(path.join(home.downloads, 'parts.bin'), 'utf8')).toBe('abcd');
    const stat = await invoke(shell, 'fs:stat', { path: path.join(home.downloads, 'parts.bin') });
    expect(stat).toMatchObject({ ok: true, value: { isFile: true, isDirectory: false, size: 4 } });
  });

  it('opens only http, https, mailto and tel URLs', async () => {
    for (const url of ['file:///etc/passwd', 'javascript:alert(1)', 'ftp://x.example/']) {
      expect(await invoke(shell, 'opener:open_url', { url })).toEqual({
        ok: false,
        error: `not allowed to open url ${url}`,
      });
    }
  });

  it('reports the path helper and app information', async () => {
    expect(await invoke(shell, 'path:download_dir')).toEqual({ ok: true, value: home.downloads });
    expect(await invoke(shell, 'app:info')).toEqual({
      ok: true,
      value: { name: 'VELK Corvane', version: '0.2.2', identifier: 'com.velk.corvane' },
    });
  });

  it('toggles maximise and tells the page about the new size', async () => {
    expect(await invoke(shell, 'window:is_maximized')).toEqual({ ok: true, value: false });
    const event = await shell.executeAsync<{ width: number; height: number; maximized: boolean }>(
      `const done = arguments[0];
       (async () => {
         await window.__CORVANE__.listen('window:resized', (m) => {
           if (m.payload.maximized) done(m.payload);
         });
         await window.__CORVANE__.invoke('window:toggle_maximize');
       })().catch((e) => done(String(e)));`,
    );
    expect(event).toMatchObject({ maximized: true });
    expect(event.width).toBeGreaterThan(1280);
    expect(await invoke(shell, 'window:is_maximized')).toEqual({ ok: true, value: true });
    await invoke(shell, 'window:toggle_maximize');
    await shell.waitFor<boolean>(
      `return window.__CORVANE__.invoke('window:is_maximized').then((m) => m === false)`,
    );
  });

  describe('in another origin', () => {
    let server: StaticServer;
    beforeAll(async () => {
      const root = path.join(home.root, 'site');
      mkdirSync(root, { recursive: true });
      writeFileSync(
        path.join(root, 'index.html'),
        '<!doctype html><title>other</title><p>other</p>',
      );
      server = await serveStatic(root);
    });
    afterAll(async () => {
      await server?.close();
    });

    it('has no bridge and cannot reach the ipc scheme', async () => {
      await shell.command('POST', '/url', { url: `${server.url}/index.html` });
      await shell.waitFor<boolean>("return document.title === 'other'");
      expect(await shell.execute('return typeof window.__CORVANE__')).toBe('undefined');
      const outcome = await shell.executeAsync<string>(
        `const done = arguments[0];
         fetch('ipc://localhost/web_update_reset', { method: 'POST', body: '{}' })
           .then((r) => done('status ' + r.status), (e) => done('blocked'));`,
      );
      expect(outcome === 'blocked' || outcome === 'status 403').toBe(true);
      await shell.command('POST', '/url', { url: 'corvane://localhost/' });
      await waitForBridge(shell);
    });
  });
  describe('printing', () => {
    it('export_pdf opens the print dialog, answers printDialog at once and writes nothing', async () => {
      // The invalid call earlier in this file opened nothing.
      expect(printDialogs(shell.displayName)).toBe(0);
      const named = path.join(home.downloads, 'report.pdf');
      expect(await invoke(shell, 'export_pdf', { path: named })).toEqual({
        ok: true,
        value: 'printDialog',
      });
      expect(await invoke(shell, 'export_pdf', { path: null })).toEqual({
        ok: true,
        value: 'printDialog',
      });
      expect(existsSync(named)).toBe(false);
      for (let i = 0; i < 100 && printDialogs(shell.displayName) === 0; i++) {
        await new Promise((r) => setTimeout(r, 100));
      }
      expect(printDialogs(shell.displayName)).toBeGreaterThan(0);
    });
  });
});
