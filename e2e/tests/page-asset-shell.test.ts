// Large files of the page origin in the real shell: a bundle file of tens of MiB reaches the
// page byte for byte, with the same headers as any small file (its type, no caching, and the
// content security policy on HTML answers only); and through the shell's asset hand-over, which
// gives the page origin's main frame exactly the files the page server has, and nothing else.
import { createHash, randomBytes } from 'node:crypto';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeShellHome, waitForBridge } from '../support/shell-bridge.ts';
import { serveStatic, type StaticServer } from '../support/static-server.ts';
import { ShellSession } from '../support/webdriver.ts';

const VERSION = '9.0.0';
const large = randomBytes(48 * 1024 * 1024);
const files: Record<string, Buffer> = {
  'index.html': Buffer.from('<!doctype html><html><head><title>assets</title></head></html>'),
  'assets/model.wasm': large,
  'assets/blob.bin': large.subarray(0, 3 * 1024 * 1024 + 7),
  'assets/none.bin': Buffer.alloc(0),
  'assets/app.js': Buffer.from('export const small = 1;\n'),
  // The smallest valid module: compiles only when served as application/wasm.
  'assets/empty.wasm': Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]),
};
const sha256 = (bytes: Buffer) => createHash('sha256').update(bytes).digest('hex');

let shell: ShellSession;
let homeRoot: string;

beforeAll(async () => {
  // The active, confirmed web bundle is served from disk, as after an update.
  const home = makeShellHome('corvane-asset-home-');
  homeRoot = home.root;
  const bundle = path.join(home.updatesDir, VERSION);
  for (const [name, bytes] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(bundle, name)), { recursive: true });
    writeFileSync(path.join(bundle, name), bytes);
  }
  writeFileSync(
    path.join(bundle, '.corvane-bundle.json'),
    JSON.stringify({ version: VERSION, native_api: 1 }),
  );
  writeFileSync(
    path.join(home.updatesDir, 'state.json'),
    JSON.stringify({ active: VERSION, confirmed: true, launches: 0, staged: null, bad: [] }),
  );
  shell = await ShellSession.start({ env: home.env });
  await waitForBridge(shell);
}, 120_000);

afterAll(async () => {
  await shell?.stop();
});

interface Served {
  status: number;
  length: number;
  sha256: string;
  type: string | null;
  cache: string | null;
  csp: string | null;
}

const fetchInPage = (url: string) =>
  shell.executeAsync<Served | string>(
    `const [url, done] = arguments;
     (async () => {
       const response = await fetch(url);
       const bytes = await response.arrayBuffer();
       const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
       return {
         status: response.status,
         length: bytes.byteLength,
         sha256: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join(''),
         type: response.headers.get('content-type'),
         cache: response.headers.get('cache-control'),
         csp: response.headers.get('content-security-policy'),
       };
     })().then(done, (e) => done(String(e)));`,
    url,
  );

describe('the page server in the shell', () => {
  it.each([
    ['assets/model.wasm', 'application/wasm'],
    ['assets/blob.bin', 'application/octet-stream'],
    ['assets/app.js', 'text/javascript'],
  ])('serves %s whole with its type, uncached and without a policy', async (name, type) => {
    const served = await fetchInPage(`/${name}`);
    expect(served).toEqual({
      status: 200,
      length: files[name]!.length,
      sha256: sha256(files[name]!),
      type: expect.stringContaining(type),
      cache: 'no-store',
      csp: null,
    });
  });

  it('gives WebAssembly the type its streaming compile insists on', async () => {
    const compiled = await shell.executeAsync<string>(
      `const done = arguments[0];
       WebAssembly.compileStreaming(fetch('/assets/empty.wasm'))
         .then(() => done('compiled'), (e) => done(String(e)));`,
    );
    expect(compiled).toBe('compiled');
  });

  it('answers HTML with the content security policy', async () => {
    const served = await fetchInPage('/index.html');
    expect(served).toMatchObject({ status: 200, sha256: sha256(files['index.html']!) });
    const html = served as Served;
    expect(html.type).toContain('text/html');
    expect(html.cache).toBe('no-store');
    expect(html.csp).toContain("script-src 'self' 'wasm-unsafe-eval'");
  });
});

interface HandedOver {
  status: number;
  length?: number;
  sha256?: string;
  text?: string;
}

// Reads `urlPath` through the hand-over and reports the bytes' digest; then the page writes over
// its buffer, which must reach neither the file nor any later read.
const readThroughHandOver = (urlPath: string) =>
  shell.executeAsync<HandedOver | string>(
    `const [path, done] = arguments;
     if (typeof window.__corvanePageAsset !== 'function') return done('no hand-over');
     window.__corvanePageAsset(path, (status, result) => {
       if (!(result instanceof ArrayBuffer)) return done({ status, text: String(result) });
       crypto.subtle.digest('SHA-256', result).then((d) => {
         new Uint8Array(result).fill(0xa5);
         done({
           status,
           length: result.byteLength,
           sha256: Array.from(new Uint8Array(d), (b) => b.toString(16).padStart(2, '0')).join(''),
         });
       }, (e) => done(String(e)));
     });`,
    urlPath,
  );

describe('the asset hand-over in the shell', () => {
  it('gives the exact bytes of a bundle file, in a buffer of the page’s own', async () => {
    // Twice: each read is a buffer of its own, the same bytes, whatever the page wrote into
    // the one before.
    for (let i = 0; i < 2; i++) {
      for (const name of ['assets/model.wasm', 'assets/blob.bin', 'assets/none.bin']) {
        expect(await readThroughHandOver(`/${name}`)).toEqual({
          status: 200,
          length: files[name]!.length,
          sha256: sha256(files[name]!),
        });
      }
    }
  });

  it.each([
    ['a route the page server answers with index.html', '/jobs/42'],
    ['the root', '/'],
    ['a missing file', '/assets/missing.bin'],
    ['a path out of the bundle', '/../state.json'],
    ['an escaped path out of the bundle', '/assets/%2e%2e/%2E%2E/state.json'],
    ['an escaped separator out of the bundle', '/..%2fstate.json'],
  ])('refuses %s', async (_, urlPath) => {
    expect(await readThroughHandOver(urlPath)).toEqual({ status: 404, text: 'not found' });
  });

  describe('outside the page origin’s main frame', () => {
    let server: StaticServer;
    beforeAll(async () => {
      const root = path.join(homeRoot, 'site');
      mkdirSync(root, { recursive: true });
      writeFileSync(
        path.join(root, 'index.html'),
        '<!doctype html><title>other</title><iframe src="corvane://localhost/index.html"></iframe>',
      );
      server = await serveStatic(root);
    });
    afterAll(async () => {
      await server?.close();
    });

    it('is not offered to another origin, nor to a page-origin frame inside it', async () => {
      await shell.command('POST', '/url', { url: `${server.url}/index.html` });
      await shell.waitFor<boolean>("return document.title === 'other'");
      expect(await shell.execute('return typeof window.__corvanePageAsset')).toBe('undefined');
      const frame = await shell.command<Record<string, string>>('POST', '/element', {
        using: 'css selector',
        value: 'iframe',
      });
      await shell.command('POST', '/frame', { id: frame });
      await shell.waitFor<boolean>("return document.title === 'assets'");
      expect(await shell.execute('return window.location.href')).toBe(
        'corvane://localhost/index.html',
      );
      expect(await shell.execute('return typeof window.__corvanePageAsset')).toBe('undefined');
      await shell.command('POST', '/frame', { id: null });
      await shell.command('POST', '/url', { url: 'corvane://localhost/' });
      await waitForBridge(shell);
      expect(await shell.execute('return typeof window.__corvanePageAsset')).toBe('function');
    });
  });
});
