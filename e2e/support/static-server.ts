// Serves the built page over HTTP the way a plain web host would, with the single-page
// fallback to index.html for client-side routes. For the test build of the page it can name
// the backend in the host document (see support/test-page.ts).
import { createReadStream, readFileSync, statSync } from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import path from 'node:path';

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.wasm': 'application/wasm',
  '.woff': 'font/woff',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
};

export interface StaticServer {
  url: string;
  close(): Promise<void>;
}

/** The backend a test build of the page talks to, named in its host document. */
export interface PageBackend {
  url: string;
  anonKey: string;
}

// A classic inline script runs before the page's deferred module scripts.
function hostDocumentFor(file: string, backend: PageBackend): string {
  const settings = JSON.stringify({ url: backend.url, publishableKey: backend.anonKey });
  const script = `<script>window.__CORVANE_TEST_BACKEND__ = ${settings};</script>`;
  return readFileSync(file, 'utf8').replace('<head>', `<head>${script}`);
}

export async function serveStatic(root: string, backend?: PageBackend): Promise<StaticServer> {
  const server = http.createServer((req, res) => {
    const urlPath = decodeURIComponent(new URL(req.url ?? '/', 'http://x').pathname);
    let file = path.join(root, path.normalize(urlPath).replace(/^([/\\])+/, ''));
    if (!file.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    let isFile: boolean;
    try {
      isFile = statSync(file).isFile();
    } catch {
      isFile = false;
    }
    if (!isFile) file = path.join(root, 'index.html');
    if (backend && path.basename(file) === 'index.html') {
      res.writeHead(200, { 'content-type': TYPES['.html'], 'cache-control': 'no-store' });
      res.end(hostDocumentFor(file, backend));
      return;
    }
    res.writeHead(200, {
      'content-type': TYPES[path.extname(file)] ?? 'application/octet-stream',
      'cache-control': 'no-store',
    });
    createReadStream(file).pipe(res);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
