// Shared harness of the page benchmarks that run in Debian's Chromium: builds a benchmark
// page (a folder with index.html and a main module) with the page's own Vite, serves it,
// opens it, and prints `bench <name>: <ratio>x (<ours> vs <baseline>)` lines.
//
// runPageBench({ dir, global, count, runs, warmUp, render: [ours, plain], live })
//   global: the object the benchmark page puts on window, with one function per measurement
//           taking a row count and answering milliseconds;
//   render: [benchmark name, our function, the plain baseline function];
//   live:   [benchmark name, function] measured against a 16 ms frame budget.
import { createReadStream, existsSync, statSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const fromPage = createRequire(path.join(repo, 'page', 'package.json'));
const fromE2e = createRequire(path.join(repo, 'e2e', 'package.json'));
const FRAME_BUDGET_MS = 16;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(2)} ms`;

/**
 * Builds a benchmark page (a folder with index.html) into `outDir` with the page's Vite;
 * `configFile` names the page's own configuration when the page's build plugins are needed.
 */
export async function buildBenchPage(root, outDir, configFile = false) {
  const vite = await import(fromPage.resolve('vite'));
  await vite.build({
    root,
    base: './',
    logLevel: 'error',
    configFile,
    build: { outDir, emptyOutDir: true, target: 'es2022' },
    resolve: { dedupe: ['react', 'react-dom'] },
  });
}

/**
 * Debian's Chromium as every page benchmark runs it (headless, software rendering, 1280 × 900),
 * with its profile in `profile` (a sampler finds the renderer processes by that folder).
 */
export function launchBenchBrowser(profile) {
  const { chromium } = fromE2e('playwright-core');
  return chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu'],
    viewport: { width: 1280, height: 900 },
  });
}

/** A tab of `browser` showing the served benchmark page once the page says it is ready. */
export async function openBenchPage(browser, server) {
  // A new profile starts with one blank tab: use it rather than keep a second renderer.
  const page =
    browser.pages().find((tab) => tab.url() === 'about:blank') ?? (await browser.newPage());
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
  return page;
}

/**
 * Serves a built benchmark page on 127.0.0.1 (unknown paths answer its index.html); with
 * `fixtures`, paths under /fixtures/ come from that folder instead.
 */
export function serve(root, fixtures) {
  const types = {
    '.html': 'text/html',
    '.js': 'text/javascript',
    '.css': 'text/css',
    '.wasm': 'application/wasm',
  };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x').pathname;
    const fromFixtures = fixtures !== undefined && url.startsWith('/fixtures/');
    const base = fromFixtures ? fixtures : root;
    const file = path.join(
      base,
      path.normalize(fromFixtures ? url.slice('/fixtures/'.length) : url),
    );
    const target =
      file.startsWith(base) && existsSync(file) && statSync(file).isFile()
        ? file
        : path.join(root, 'index.html');
    res.writeHead(200, {
      'content-type': types[path.extname(target)] ?? 'application/octet-stream',
    });
    createReadStream(target).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export async function runPageBench({ dir, global, count, runs, warmUp, render, live }) {
  const [renderName, oursFn, plainFn] = render;
  const [liveName, liveFn] = live;
  const names = [renderName, liveName];
  const wanted = process.argv[2];
  if (wanted === '--list') {
    console.log(names.join('\n'));
    return;
  }
  if (wanted && !names.includes(wanted)) {
    console.error(`bench: no benchmark named '${wanted}'`);
    process.exitCode = 1;
    return;
  }

  const outDir = path.join(repo, 'bench', '.out', path.basename(dir));
  await buildBenchPage(dir, outDir);
  const server = await serve(outDir);
  const browser = await launchBenchBrowser(path.join(outDir, '.profile'));
  try {
    const page = await openBenchPage(browser, server);
    const measure = (fn, n) =>
      page.evaluate(([g, name, rows]) => window[g][name](rows), [global, fn, n]);
    // One warm-up of each path so that code loading and first-use costs are not measured.
    for (const fn of [oursFn, plainFn, liveFn]) await measure(fn, warmUp);

    if (!wanted || wanted === renderName) {
      const ours = [];
      const plain = [];
      for (let i = 0; i < runs; i += 1) {
        ours.push(await measure(oursFn, count));
        plain.push(await measure(plainFn, count));
      }
      const o = median(ours);
      const b = median(plain);
      console.log(`bench ${renderName}: ${(o / b).toFixed(2)}x (${ms(o)} vs ${ms(b)})`);
    }
    if (!wanted || wanted === liveName) {
      const times = [];
      for (let i = 0; i < runs; i += 1) times.push(await measure(liveFn, count));
      const o = median(times);
      console.log(
        `bench ${liveName}: ${(o / FRAME_BUDGET_MS).toFixed(2)}x (${ms(o)} vs ${ms(FRAME_BUDGET_MS)})`,
      );
    }
  } finally {
    await browser.close();
    server.close();
  }
}
