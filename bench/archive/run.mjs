// Archive benchmarks against native bsdtar on the same files, in one run:
//   archive_list     a ZIP of 10000 small files, from the browse panel's mount to its rendered
//                    listing (the rows in view), against `bsdtar -tf`, in turns; the first
//                    browse of the session (which also compiles libarchive) is shown apart;
//   archive_extract  a 150 MiB entry of a ZIP extracted into a viewer's bytes, against
//                    `bsdtar -xOf <entry>` to /dev/null;
//   archive_extract_memory  the peak growth of the page's renderer process (page and worker)
//                    during that extraction, against the entry's size.
import { execFileSync, spawnSync } from 'node:child_process';
import {
  closeSync,
  mkdirSync,
  mkdtempSync,
  openSync,
  rmSync,
  truncateSync,
  writeFileSync,
} from 'node:fs';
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
const NAMES = ['archive_list', 'archive_extract', 'archive_extract_memory'];
const RUNS = 5;
const LIST_ROUNDS = 9;
const MiB = 1024 * 1024;
const ENTRY_BYTES = 150 * MiB;

const wanted = process.argv[2];
if (wanted === '--list') {
  console.log(NAMES.join('\n'));
  process.exit(0);
}
const runs = (name) => !wanted || wanted === name || (name.startsWith(wanted) && wanted !== '');
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (value) => `${value.toFixed(1)} ms`;

function makeFixtures(dir) {
  const many = path.join(dir, 'many');
  mkdirSync(path.join(many, 'files'), { recursive: true });
  for (let i = 0; i < 10000; i += 1) {
    writeFileSync(path.join(many, 'files', `f${i}.md`), `# file ${i}\n`);
  }
  execFileSync('bsdtar', ['-a', '-cf', path.join(dir, 'many.zip'), 'files'], { cwd: many });
  const big = path.join(dir, 'big');
  mkdirSync(big);
  writeFileSync(path.join(big, 'model.step'), '');
  truncateSync(path.join(big, 'model.step'), ENTRY_BYTES);
  execFileSync('bsdtar', ['-a', '-cf', path.join(dir, 'big.zip'), 'model.step'], { cwd: big });
}

/** Median wall time of `runs` runs of a native command, its output thrown away. */
function nativeMs(args, runs = RUNS) {
  const times = [];
  const sink = openSync('/dev/null', 'w');
  try {
    for (let i = 0; i < runs; i += 1) {
      const started = process.hrtime.bigint();
      const result = spawnSync('bsdtar', args, { stdio: ['ignore', sink, 'inherit'] });
      if (result.status !== 0) throw new Error(`bsdtar ${args.join(' ')} failed`);
      times.push(Number(process.hrtime.bigint() - started) / 1e6);
    }
  } finally {
    closeSync(sink);
  }
  return median(times);
}

const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-archive-'));
const outDir = path.join(repo, 'bench', '.out', 'archive');
try {
  makeFixtures(dir);
  await buildBenchPage(here, outDir);
  const server = await serve(outDir, dir);
  const profile = path.join(dir, 'profile');
  const browser = await launchBenchBrowser(profile);
  try {
    const page = await openBenchPage(browser, server);
    const call = (fn, ...args) =>
      page.evaluate(([name, rest]) => window.archiveBench[name](...rest), [fn, args]);
    await call('load', 'many.zip');
    await call('load', 'big.zip');

    if (runs('archive_list')) {
      // The first browse of a session also compiles libarchive on the page; it is shown apart.
      const first = await call('browse', 'many.zip');
      const summary = await page.textContent('.ys-archive__summary');
      if (!summary?.startsWith('10000 ')) throw new Error(`the listing says "${summary}"`);
      // Ours and the baseline in turns, so that a change in the machine's load hits both.
      const ours = [];
      const native = [];
      for (let i = 0; i < LIST_ROUNDS; i += 1) {
        ours.push(await call('browse', 'many.zip'));
        // The page's work after the listing is drawn must not fall on the baseline's time.
        await page.evaluate(() => new Promise((resolve) => requestIdleCallback(resolve)));
        native.push(nativeMs(['-tf', path.join(dir, 'many.zip')], 1));
      }
      const o = median(ours);
      const b = median(native);
      const listing = median([await call('list', 'many.zip'), await call('list', 'many.zip')]);
      console.log(
        `bench archive_list: ${(o / b).toFixed(2)}x (${ms(o)} vs ${ms(b)}; ` +
          `listing alone ${ms(listing)}; first browse ${ms(first)})`,
      );
    }
    if (runs('archive_extract') || runs('archive_extract_memory')) {
      const ours = [];
      let peak = 0;
      const browserPid = browserProcess(profile);
      for (let i = 0; i < RUNS; i += 1) {
        const before = rendererRss(browserPid);
        let highest = before;
        const sampler = setInterval(() => {
          highest = Math.max(highest, rendererRss(browserPid));
        }, 10);
        const result = await call('extract', 'big.zip', 'model.step', ENTRY_BYTES);
        clearInterval(sampler);
        if (result.length !== ENTRY_BYTES) throw new Error('the entry came back incomplete');
        ours.push(result.ms);
        peak = Math.max(peak, highest - before);
      }
      const o = median(ours);
      const b = nativeMs(['-xOf', path.join(dir, 'big.zip'), 'model.step']);
      console.log(`bench archive_extract: ${(o / b).toFixed(2)}x (${ms(o)} vs ${ms(b)})`);
      console.log(
        `bench archive_extract_memory: ${(peak / ENTRY_BYTES).toFixed(2)}x ` +
          `(${(peak / MiB).toFixed(0)} MiB vs ${(ENTRY_BYTES / MiB).toFixed(0)} MiB)`,
      );
    }
  } finally {
    await browser.close();
    server.close();
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
