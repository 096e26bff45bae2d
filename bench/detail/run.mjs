// Builds the benchmark page with the page's own Vite, serves it and measures it in Debian's
// Chromium. Prints one line per benchmark: `bench <name>: <ratio>x (<ours> vs <baseline>)`.
import { createReadStream, existsSync, statSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const fromPage = createRequire(path.join(repo, 'page', 'package.json'));
const fromE2e = createRequire(path.join(repo, 'e2e', 'package.json'));

const BENCHMARKS = ['timeline_render', 'timeline_live_append'];
const EVENTS = 2000;
const FRAME_BUDGET_MS = 16;
const RUNS = 5;

const wanted = process.argv[2];
if (wanted === '--list') {
  console.log(BENCHMARKS.join('\n'));
  process.exit(0);
}
if (wanted && !BENCHMARKS.includes(wanted)) {
  console.error(`bench: no benchmark named '${wanted}'`);
  process.exit(1);
}

async function build(outDir) {
  const vite = await import(fromPage.resolve('vite'));
  await vite.build({
    root: here,
    base: './',
    logLevel: 'error',
    configFile: false,
    build: { outDir, emptyOutDir: true },
    resolve: { dedupe: ['react', 'react-dom'] },
  });
}

function serve(root) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
  const server = http.createServer((req, res) => {
    const file = path.join(root, path.normalize(new URL(req.url, 'http://x').pathname));
    const target = file.startsWith(root) && existsSync(file) && statSync(file).isFile()
      ? file
      : path.join(root, 'index.html');
    res.writeHead(200, { 'content-type': types[path.extname(target)] ?? 'application/octet-stream' });
    createReadStream(target).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(2)} ms`;

const outDir = path.join(repo, 'bench', '.out', 'detail');
await build(outDir);
const server = await serve(outDir);
const { chromium } = fromE2e('playwright-core');
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM_PATH ?? '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu'],
});
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 900 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForSelector('body[data-ready="true"]', { state: 'attached' });
  const measure = (fn, count) =>
    page.evaluate(([name, n]) => window.timelineBench[name](n), [fn, count]);
  // One warm-up of each path so that code loading and first-use costs are not measured.
  await measure('renderTimeline', 200);
  await measure('renderPlain', 200);
  await measure('appendOne', 200);

  if (!wanted || wanted === 'timeline_render') {
    const ours = [];
    const plain = [];
    for (let i = 0; i < RUNS; i += 1) {
      ours.push(await measure('renderTimeline', EVENTS));
      plain.push(await measure('renderPlain', EVENTS));
    }
    const o = median(ours);
    const b = median(plain);
    console.log(`bench timeline_render: ${(o / b).toFixed(2)}x (${ms(o)} vs ${ms(b)})`);
  }
  if (!wanted || wanted === 'timeline_live_append') {
    const runs = [];
    for (let i = 0; i < RUNS; i += 1) runs.push(await measure('appendOne', EVENTS));
    const o = median(runs);
    console.log(
      `bench timeline_live_append: ${(o / FRAME_BUDGET_MS).toFixed(2)}x (${ms(o)} vs ${ms(FRAME_BUDGET_MS)})`,
    );
  }
} finally {
  await browser.close();
  server.close();
}
