// Archive benchmarks against native bsdtar on the same files, in one run:
//   archive_list     a ZIP of 10000 small files, from the press of its browse button in a job's
//                    file list to the painted listing (the rows in view), against `bsdtar -tf`,
//                    in turns. Cold: the first browse of a session, each in a freshly started
//                    browser with an empty profile (nothing compiled or cached), pressed after a
//                    look of LOOK_MS at the file list, and apart from that pressed at once; warm:
//                    later browses in one session. The figure is the cold one, which is what a
//                    user opening an archive first meets;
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
const COLD_ROUNDS = 5;
/** The time a person takes to find and press the browse button once the file list is shown. */
const LOOK_MS = 1000;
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
  // The page's own configuration: the viewer tabs reach viewers that need its build plugins.
  await buildBenchPage(here, outDir, path.join(repo, 'page', 'vite.config.ts'));
  const server = await serve(outDir, dir);
  const profiles = path.join(dir, 'profiles');
  let sessions = 0;
  /** A freshly started browser on an empty profile, with the benchmark page open. */
  async function session() {
    const profile = path.join(profiles, String((sessions += 1)));
    const browser = await launchBenchBrowser(profile);
    const page = await openBenchPage(browser, server);
    const call = (fn, ...args) =>
      page.evaluate(([name, rest]) => window.archiveBench[name](...rest), [fn, args]);
    return { browser, page, call, profile };
  }
  /** One browse: the job's files shown, a look of `lookMs`, the press; its milliseconds. */
  async function browse(call, lookMs) {
    await call('show', 'many.zip');
    if (lookMs > 0) await new Promise((resolve) => setTimeout(resolve, lookMs));
    const time = await call('press');
    const summary = await call('summary');
    if (!summary?.startsWith('10000 ')) throw new Error(`the listing says "${summary}"`);
    return time;
  }
  const bsdtarList = () => nativeMs(['-tf', path.join(dir, 'many.zip')], 1);

  if (runs('archive_list')) {
    // Ours and the baseline in turns, so that a change in the machine's load hits both.
    const cold = [];
    const coldAtOnce = [];
    const native = [];
    for (let i = 0; i < COLD_ROUNDS; i += 1) {
      for (const [times, lookMs] of [
        [cold, LOOK_MS],
        [coldAtOnce, 0],
      ]) {
        const { browser, call } = await session();
        try {
          await call('load', 'many.zip');
          times.push(await browse(call, lookMs));
        } finally {
          await browser.close();
        }
        native.push(bsdtarList());
      }
    }
    const { browser, page, call } = await session();
    const warm = [];
    try {
      await call('load', 'many.zip');
      await browse(call, 0);
      for (let i = 0; i < LIST_ROUNDS; i += 1) {
        warm.push(await browse(call, 0));
        // The page's work after the listing is drawn must not fall on the baseline's time.
        await page.evaluate(() => new Promise((resolve) => requestIdleCallback(resolve)));
        native.push(bsdtarList());
      }
      const listing = median([await call('list', 'many.zip'), await call('list', 'many.zip')]);
      const b = median(native);
      const ratio = (value) => `${(value / b).toFixed(2)}x`;
      console.log(
        `bench archive_list: ${ratio(median(cold))} (${ms(median(cold))} vs ${ms(b)}; ` +
          `cold, pressed after ${LOOK_MS} ms; pressed at once ${ratio(median(coldAtOnce))} ` +
          `${ms(median(coldAtOnce))}; warm ${ratio(median(warm))} ${ms(median(warm))}; ` +
          `listing alone ${ms(listing)})`,
      );
      const list = (values) => values.map((value) => value.toFixed(0)).join(' ');
      console.log(
        `  rounds (ms): cold ${list(cold)}; at once ${list(coldAtOnce)}; warm ${list(warm)}; ` +
          `bsdtar ${list(native)}`,
      );
    } finally {
      await browser.close();
    }
  }
  if (runs('archive_extract') || runs('archive_extract_memory')) {
    const { browser, call, profile } = await session();
    try {
      await call('load', 'big.zip');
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
    } finally {
      await browser.close();
    }
  }
  server.close();
} finally {
  rmSync(dir, { recursive: true, force: true });
}
