// Builds the job list benchmark page with the page's own Vite, serves it and measures it in
// Debian's Chromium. Prints `bench <name>: <ratio>x (<ours> vs <baseline>)` per benchmark.
import { createReadStream, existsSync, statSync } from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const fromPage = createRequire(path.join(repo, 'page', 'package.json'));
const fromE2e = createRequire(path.join(repo, 'e2e', 'package.json'));

const BENCHMARKS = ['job_list_render', 'job_list_live_update'];
const JOBS = 500;
const FRAME_BUDGET_MS = 16;
const RUNS = 7;

const wanted = process.argv[2];
if (wanted === '--list') {
  console.log(BENCHMARKS.join('\n'));
  process.exit(0);
}
if (wanted && !BENCHMARKS.includes(wanted)) {
  console.error(`bench: no benchmark named '${wanted}'`);
  process.exit(1);
}

const outDir = path.join(repo, 'bench', '.out', 'jobs');
const vite = await import(fromPage.resolve('vite'));
await vite.build({
  root: here,
  base: './',
  logLevel: 'error',
  configFile: false,
  build: { outDir, emptyOutDir: true },
  resolve: { dedupe: ['react', 'react-dom'] },
});

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css' };
const server = http.createServer((req, res) => {
  const file = path.join(outDir, path.normalize(new URL(req.url, 'http://x').pathname));
  const target =
    file.startsWith(outDir) && existsSync(file) && statSync(file).isFile()
      ? file
      : path.join(outDir, 'index.html');
  res.writeHead(200, { 'content-type': types[path.extname(target)] ?? 'application/octet-stream' });
  createReadStream(target).pipe(res);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(2)} ms`;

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
  const measure = (fn, count) => page.evaluate(([name, n]) => window.jobListBench[name](n), [fn, count]);
  // Warm-up, so that first-use costs are not measured.
  await measure('renderTable', 50);
  await measure('renderPlain', 50);
  await measure('liveUpdate', 50);

  if (!wanted || wanted === 'job_list_render') {
    const ours = [];
    const plain = [];
    for (let i = 0; i < RUNS; i += 1) {
      ours.push(await measure('renderTable', JOBS));
      plain.push(await measure('renderPlain', JOBS));
    }
    const o = median(ours);
    const b = median(plain);
    console.log(`bench job_list_render: ${(o / b).toFixed(2)}x (${ms(o)} vs ${ms(b)})`);
  }
  if (!wanted || wanted === 'job_list_live_update') {
    const runs = [];
    for (let i = 0; i < RUNS; i += 1) runs.push(await measure('liveUpdate', JOBS));
    const o = median(runs);
    console.log(
      `bench job_list_live_update: ${(o / FRAME_BUDGET_MS).toFixed(2)}x (${ms(o)} vs ${ms(FRAME_BUDGET_MS)})`,
    );
  }
} finally {
  await browser.close();
  server.close();
}
