// DXF viewer benchmarks against the bare drawing kit, in one run of Debian's Chromium:
//   dxf_open    a drawing of 50000 entities (about 6 MB), from mounting the page's viewer with
//               the file's bytes to its ready phase, against the bare kit loading the same file
//               with the same fonts into a canvas of the same size in a minimal page (main.tsx
//               says how both sides are timed alike);
//   dxf_memory  the peak growth of the renderer (page and parser worker) while opening it,
//               against the bare kit's.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  buildBenchPage,
  launchBenchBrowser,
  openBenchPage,
  serve,
} from '../support/page-bench.mjs';
import { browserProcess, rendererRss } from '../support/renderer-memory.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const NAMES = ['dxf_open', 'dxf_memory'];
const RUNS = 3;
const MiB = 1024 * 1024;

const wanted = process.argv[2];
if (wanted === '--list') {
  console.log(NAMES.join('\n'));
  process.exit(0);
}
const runs = (name) => !wanted || wanted === name;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(0)} ms`;

const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-dxf-'));
const outDir = path.join(repo, 'bench', '.out', 'dxf');
try {
  execFileSync('/usr/bin/python3', [
    path.join(repo, 'tools', 'fixtures', 'dxf', 'make_dxf_fixtures.py'),
    dir,
    '--large',
  ]);
  // The page's own configuration: its plugins offer the drawing fonts.
  await buildBenchPage(here, outDir, path.join(repo, 'page', 'vite.config.ts'));
  const server = await serve(outDir, dir);
  const profile = path.join(dir, 'profile');
  const browser = await launchBenchBrowser(profile);
  const browserPid = browserProcess(profile);

  /** A fresh tab with the benchmark page and the large drawing's bytes loaded. */
  async function freshPage() {
    const page = await openBenchPage(browser, server);
    await page.evaluate(() => window.dxfBench.load('large.dxf'));
    return page;
  }
  /**
   * One measurement, then the frame that first draws its drawing, so that this slow frame (on
   * software GL) falls between measurements, never into the next one.
   */
  async function measure(page, fn) {
    const elapsed = await page.evaluate((name) => window.dxfBench[name](), fn);
    await page.evaluate(
      () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve))),
    );
    return elapsed;
  }

  try {
    for (const page of browser.pages()) await page.close();
    if (runs('dxf_open')) {
      const page = await freshPage();
      // One warm-up of each path so that code loading and first-use costs are not measured.
      await measure(page, 'ours');
      await measure(page, 'plain');
      const ours = [];
      const plain = [];
      for (let i = 0; i < RUNS; i += 1) {
        ours.push(await measure(page, 'ours'));
        plain.push(await measure(page, 'plain'));
      }
      await page.close();
      const o = median(ours);
      const b = median(plain);
      console.log(`bench dxf_open: ${(o / b).toFixed(2)}x (${ms(o)} vs ${ms(b)})`);
    }
    if (runs('dxf_memory')) {
      const peaks = { ours: [], plain: [] };
      for (let i = 0; i < RUNS; i += 1) {
        for (const fn of ['ours', 'plain']) {
          const page = await freshPage();
          const before = rendererRss(browserPid);
          let highest = before;
          const sampler = setInterval(() => {
            highest = Math.max(highest, rendererRss(browserPid));
          }, 20);
          await measure(page, fn);
          clearInterval(sampler);
          highest = Math.max(highest, rendererRss(browserPid));
          peaks[fn].push(highest - before);
          await page.close();
        }
      }
      const o = median(peaks.ours);
      const b = median(peaks.plain);
      console.log(
        `bench dxf_memory: ${(o / b).toFixed(2)}x ` +
          `(${(o / MiB).toFixed(0)} MiB vs ${(b / MiB).toFixed(0)} MiB)`,
      );
    }
  } finally {
    await browser.close();
    server.close();
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
