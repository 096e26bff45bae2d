// The page reading one large asset as bytes: in the shell through the page's asset loader (the
// asset lies in the active web bundle of a portable copy; the loader takes the shell's
// hand-over, which reads the whole file into one buffer of the page's) against MiniBrowser
// fetching the same file from a local HTTP server. WebKitWebDriver drives both and runs the same
// probe script in each, which times a few whole reads (the checks of each one's size and last
// bytes stay outside the timing).
//
// Why the shell does not simply fetch: WebKit reads a custom-scheme answer 8 KiB at a time on
// the shell's main loop and sends each piece to the web process in a shared-memory segment of
// its own (12,800 pieces for 100 MiB), which held fetch().arrayBuffer() to about 40 MB/s. Over
// HTTP the network process hands over far larger pieces.
import { buildSync } from 'esbuild';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { ShellSession } from '../../e2e/support/webdriver.ts';
import { benchHome, median, MINIBROWSER, portableShell } from '../support/portable-shell.ts';
const ASSET_BYTES = 100 * 1024 * 1024;
const READS = Number(process.env.BENCH_RUNS ?? 5);

/** Bytes that do not compress and are not all alike, so nothing on the way can shortcut them. */
function makeAsset(): Buffer {
  const asset = Buffer.alloc(ASSET_BYTES);
  let x = 0x9e3779b9;
  for (let i = 0; i < asset.length; i += 4) {
    x ^= x << 13;
    x ^= x >>> 17;
    x ^= x << 5;
    asset.writeUInt32LE(x >>> 0, i);
  }
  return asset;
}

/** The page's asset loader, bundled as a script that puts it on the window. */
function loaderScript(): string {
  const built = buildSync({
    entryPoints: [path.join(import.meta.dirname, '../../page/shell/pageAsset.ts')],
    bundle: true,
    format: 'iife',
    globalName: 'corvanePageAsset',
    write: false,
  });
  return built.outputFiles[0]!.text;
}

/** The shell's page reads through the loader, which must take the hand-over there. */
const THROUGH_LOADER = `if (typeof window.__corvanePageAsset !== 'function') throw new Error('no hand-over');
  const read = () => corvanePageAsset.loadPageAsset('./asset.bin');`;
const THROUGH_FETCH = `const read = async () => (await fetch('./asset.bin', { cache: 'no-store' })).arrayBuffer();`;

/** Times whole reads of the asset in the page; checks the size and the last bytes. */
const probe = (readDefinition: string) => `const [runs, size, tail, done] = arguments;
(async () => {
  ${readDefinition}
  const times = [];
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now();
    const bytes = new Uint8Array(await read());
    times.push(performance.now() - t0);
    if (bytes.length !== size) throw new Error('got ' + bytes.length + ' bytes');
    const last = Array.from(bytes.subarray(size - 16), (b) => b.toString(16).padStart(2, '0')).join('');
    if (last !== tail) throw new Error('wrong bytes: ' + last);
  }
  return { times };
})().then(done, (e) => done({ error: String(e) }));`;

const INDEX_HTML =
  '<!doctype html><html><head><title>asset</title><script src="loader.js"></script></head><body></body></html>';

function writePage(dir: string, asset: Buffer): void {
  mkdirSync(dir, { recursive: true });
  writeFileSync(path.join(dir, 'index.html'), INDEX_HTML);
  writeFileSync(path.join(dir, 'loader.js'), loaderScript());
  writeFileSync(path.join(dir, 'asset.bin'), asset);
}

type Result = { times: number[] } | { error: string };

/** Serves the probe page to MiniBrowser from memory on a free port. */
async function startServer(page: Map<string, { type: string; body: Buffer }>) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const file = page.get(url.pathname.replace(/^\/+/, '') || 'index.html');
    if (!file) return void res.writeHead(404).end();
    // The length is announced, as the shell's page server announces it: WebKit gathers a body
    // of unknown length several times slower.
    res
      .writeHead(200, {
        'content-type': file.type,
        'content-length': file.body.length,
        'cache-control': 'no-store',
      })
      .end(file.body);
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${(server.address() as AddressInfo).port}/index.html`,
    close: () => new Promise<void>((r) => server.close(() => r())),
  };
}

/** Runs the probe in a browser started by WebKitWebDriver; `url` is loaded first if given. */
async function measure(
  binary: string,
  env: Record<string, string>,
  probeScript: string,
  tail: string,
  url?: string,
) {
  const session = await ShellSession.start({ binary, env });
  try {
    await session.command('POST', '/timeouts', { script: 600_000 });
    if (url) await session.command('POST', '/url', { url });
    await session.waitFor('return document.title === "asset"', 30_000);
    const r = await session.executeAsync<Result>(probeScript, READS, ASSET_BYTES, tail);
    if ('error' in r) throw new Error(`${path.basename(binary)}: ${r.error}`);
    return r.times.slice(1); // the first fetch warms both sides up
  } finally {
    await session.stop();
  }
}

const mbps = (ms: number) => ASSET_BYTES / 1e6 / (ms / 1000);

async function main(): Promise<void> {
  const root = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-asset-'));
  const asset = makeAsset();
  const tail = asset.subarray(asset.length - 16).toString('hex');
  const shell = portableShell(path.join(root, 'app'), (dir) => writePage(dir, asset));
  const server = await startServer(
    new Map([
      ['index.html', { type: 'text/html', body: Buffer.from(INDEX_HTML) }],
      ['loader.js', { type: 'text/javascript', body: Buffer.from(loaderScript()) }],
      ['asset.bin', { type: 'application/octet-stream', body: asset }],
    ]),
  );
  const env = benchHome(path.join(root, 'home'));
  try {
    const ours = median(await measure(shell, env, probe(THROUGH_LOADER), tail));
    const base = median(await measure(MINIBROWSER, env, probe(THROUGH_FETCH), tail, server.url));
    console.log(
      `bench page_asset_throughput: ${(ours / base).toFixed(2)}x (${ours.toFixed(0)} ms, ${mbps(ours).toFixed(0)} MB/s vs ${base.toFixed(0)} ms, ${mbps(base).toFixed(0)} MB/s for 100 MiB)`,
    );
  } finally {
    await server.close();
    rmSync(root, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`bench page_asset: ${e instanceof Error ? e.message : String(e)}`);
  process.exit(1);
});
