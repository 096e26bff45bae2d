// STEP benchmark against occt-import-js in Node on the same file, in one run:
//   step_open  a model of more than 20 MB from the viewer's mount to its ready phase in
//              Chromium (worker start, WebAssembly load, import, scene), against the importer
//              reading the same bytes with the same parameters in Node. Ours and the baseline
//              run in turns (which goes first alternates), and the medians are compared. The
//              page's import alone (worker start, WebAssembly, import, hand-over, without the
//              scene) is measured in the same turns and printed beside them.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  buildBenchPage,
  launchBenchBrowser,
  openBenchPage,
  serve,
} from '../support/page-bench.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, '..', '..');
const fromPage = createRequire(path.join(repo, 'page', 'package.json'));
const NAMES = ['step_open'];
const PARTS = Number(process.env.STEP_BENCH_PARTS ?? 3400);
const ROUNDS = Number(process.env.STEP_BENCH_ROUNDS ?? 7);
const MB = 1000 * 1000;

const wanted = process.argv[2];
if (wanted === '--list') {
  console.log(NAMES.join('\n'));
  process.exit(0);
}
if (wanted && !NAMES.includes(wanted)) process.exit(0);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};
const seconds = (value) => `${(value / 1000).toFixed(2)} s`;

/** The importer in this process, called the way the worker calls it: one run's milliseconds. */
function nodeImport(occt, bytes) {
  const started = performance.now();
  const result = occt.ReadStepFile(bytes, {
    linearUnit: 'millimeter',
    linearDeflectionType: 'bounding_box_ratio',
    linearDeflection: 0.001,
    angularDeflection: 0.5,
  });
  const ms = performance.now() - started;
  if (!result.success) throw new Error('the importer cannot read the benchmark model');
  return { ms, parts: result.meshes.length };
}

const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-step-'));
const outDir = path.join(repo, 'bench', '.out', 'step');
try {
  const tool = execFileSync('bash', [path.join(repo, 'tools/fixtures/step/build.sh')], {
    encoding: 'utf8',
  }).trim();
  const file = path.join(dir, 'large.step');
  execFileSync(tool, ['large', file, String(PARTS)], { stdio: 'ignore' });
  const size = statSync(file).size;
  if (size < 20 * MB) throw new Error(`the benchmark model has only ${size} bytes`);

  // The page's own configuration: the viewers it reaches need its build plugins.
  await buildBenchPage(here, outDir, path.join(repo, 'page', 'vite.config.ts'));
  const server = await serve(outDir, dir);
  const browser = await launchBenchBrowser(path.join(dir, 'profile'));
  try {
    const page = await openBenchPage(browser, server);
    await page.evaluate(() => window.stepBench.load('large.step'));
    const loadStarted = performance.now();
    const occt = await fromPage('occt-import-js')();
    const nodeLoad = performance.now() - loadStarted;
    const bytes = new Uint8Array(readFileSync(file));
    const ours = [];
    const importOnly = [];
    const base = [];
    let parts = 0;
    const viewer = async () => {
      const result = await page.evaluate(() => window.stepBench.open());
      if (result.phase !== 'ready') throw new Error(`the viewer failed: ${result.info}`);
      ours.push(result.ms);
      importOnly.push(await page.evaluate(() => window.stepBench.importOnly()));
    };
    const node = () => {
      const result = nodeImport(occt, bytes);
      base.push(result.ms);
      parts = result.parts;
    };
    // In turns, the first side alternating, so that a change of the machine's load during the
    // long runs weighs on both sides alike.
    for (let i = 0; i < ROUNDS; i += 1) {
      if (i % 2 === 0) {
        node();
        await viewer();
      } else {
        await viewer();
        node();
      }
    }
    const o = median(ours);
    const b = median(base);
    console.log(
      `bench step_open: ${(o / b).toFixed(2)}x (${seconds(o)} vs ${seconds(b)}; ` +
        `${(size / MB).toFixed(1)} MB, ${parts} parts; the page's import alone ` +
        `${seconds(median(importOnly))}; Node's load of the importer, not counted, ` +
        `${seconds(nodeLoad)}; ${ROUNDS} rounds)`,
    );
    console.log(
      `  rounds (ours / import alone / node, s): ` +
        ours
          .map(
            (v, i) =>
              `${(v / 1000).toFixed(1)}/${(importOnly[i] / 1000).toFixed(1)}/${(base[i] / 1000).toFixed(1)}`,
          )
          .join(' '),
    );
  } finally {
    await browser.close();
    server.close();
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
