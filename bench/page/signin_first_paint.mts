// Navigation to the paint of the sign-in screen, against the same screen as a page with no
// script, on the same server.
//
// The anchor is the document's own copy of the sign-in screen as its chooser shows it to a
// first start (no stored session, language or theme), taken from the document with the page's
// modules kept out, with every script removed: the same style sheets, fonts and markup, in the
// state of the program's first frame (the e-mail field focused, the hero not yet drawn). What
// it leaves to the program is what the program adds: its script. The bare page the benchmark
// was measured against before (one heading and one paragraph) is still measured in the same
// turns and shown beside it.
//
// What is timed is the paint of the screen itself: the presentation time of the sign-in form's
// heading, from the browser's element timing. A small observer installed before each document
// is parsed tags the heading as it enters the document (before its first paint) and answers
// its paint time; nothing polls the page while it loads. Each round also checks what the
// program must not do on its way there: draw another screen first (the boot splash) or draw
// the screen in one font and then another (a face with a fall-back that arrives after the first
// paint). A face that waits for its file and arrives after the first paint is counted too, as
// text drawn late: no swap, but text missing from the first frame.
//
// The browser is warmed up first (its first navigation pays for its own start), each
// navigation gets a fresh context (empty cache, like a first start), the pages are measured in
// turns and each figure is the median of its rounds.
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Browser } from 'playwright-core';
import { launchChromium } from '../../e2e/support/chromium.ts';
import { serveStatic } from '../../e2e/support/static-server.ts';

const ROUNDS = 9;
const SIGN_IN_HEADING = '#signin-screen .ys-signin__title';
const BARE_HEADING = 'h1';

const dist = path.resolve(process.argv[2] ?? '../page/dist');
const root = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-page-'));
cpSync(dist, root, { recursive: true });
writeFileSync(
  path.join(root, 'bare.html'),
  '<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>b</title></head>' +
    '<body><h1>VELK 启澜 欢迎回来</h1><p>静态基准页面。Static baseline page.</p></body></html>',
);

/**
 * The document as its chooser leaves it for a first start, with no script: the page's modules
 * are refused, so only the document and its inline chooser run, and the chooser's own
 * later touches (the hero, a frame after the first) are undone.
 */
async function scriptlessCopy(browser: Browser, url: string): Promise<string> {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.route(/\.js(\?|$)/, (route) => route.abort());
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    return await page.evaluate(() => {
      const screen = document.getElementById('first-screen');
      if (!screen) throw new Error('the document did not show its copy of the sign-in screen');
      delete screen.dataset.heroShown;
      document.activeElement?.setAttribute('autofocus', '');
      for (const script of document.querySelectorAll('script, link[rel="modulepreload"]')) {
        script.remove();
      }
      return `<!doctype html>${document.documentElement.outerHTML}`;
    });
  } finally {
    await context.close();
  }
}

// Runs in the page before its document is parsed. Mutation callbacks run before the next
// paint, so the attributes are in place when the elements are first painted. Kept as plain
// script text: the loader that runs this file would add its own helpers to a compiled function.
const watchScreen = (selector: string) => `
  const painted = (name) => new Promise((resolve) => {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.identifier === name) resolve(entry.renderTime || entry.startTime);
      }
    }).observe({ type: 'element', buffered: true });
  });
  let splashPainted = null;
  painted('boot-splash').then((time) => (splashPainted = time));
  // When each web font face finished loading and how its text is drawn until then.
  const fontsDone = [];
  document.fonts.addEventListener('loadingdone', (event) => {
    for (const face of event.fontfaces) fontsDone.push({ at: event.timeStamp, display: face.display });
  });
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  window.screenPainted = painted('screen-heading').then(async (time) => {
    // The hero comes a frame later; then every face the screen asked for has been loaded.
    await frame();
    await frame();
    await document.fonts.ready;
    // A face that arrives after the screen's first paint changes text already on the screen:
    // drawn in a fall-back face and then in its own (swap), or left out and then drawn (block;
    // optional within its short block period).
    const late = fontsDone.filter((done) => done.at > time);
    return {
      time,
      swapped: late.some((done) => done.display !== 'block' && done.display !== 'optional'),
      lateText: late.length > 0,
      fontLag: Math.max(0, ...late.map((done) => done.at - time)),
      otherScreen: splashPainted !== null && splashPainted <= time,
    };
  });
  // Watches until the heading is tagged and the splash is tagged or the document parsed, so
  // that it costs the page nothing once the page renders on its own.
  const observer = new MutationObserver(() => {
    const splash = document.querySelector('#boot-splash img');
    if (splash && !splash.hasAttribute('elementtiming')) {
      splash.setAttribute('elementtiming', 'boot-splash');
    }
    const heading = document.querySelector(${JSON.stringify(selector)});
    if (heading && !heading.hasAttribute('elementtiming')) {
      heading.setAttribute('elementtiming', 'screen-heading');
    }
    if (heading && (splash || document.readyState !== 'loading')) observer.disconnect();
  });
  observer.observe(document, { childList: true, subtree: true });
`;

interface Paint {
  time: number;
  swapped: boolean;
  lateText: boolean;
  fontLag: number;
  otherScreen: boolean;
}

async function paint(browser: Browser, url: string, heading: string): Promise<Paint> {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.addInitScript({ content: watchScreen(heading) });
    await page.goto(url, { waitUntil: 'commit' });
    return await page.evaluate(
      () => (window as unknown as { screenPainted: Promise<Paint> }).screenPainted,
    );
  } finally {
    await context.close();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1]!;

const server = await serveStatic(root);
const browser = await launchChromium();
try {
  const pageUrl = `${server.url}/`;
  writeFileSync(path.join(root, 'scriptless.html'), await scriptlessCopy(browser, pageUrl));
  const pages = {
    ours: [pageUrl, SIGN_IN_HEADING],
    copy: [`${server.url}/scriptless.html`, SIGN_IN_HEADING],
    bare: [`${server.url}/bare.html`, BARE_HEADING],
  } as const;
  const runs = { ours: [] as Paint[], copy: [] as Paint[], bare: [] as Paint[] };
  for (const [url, heading] of Object.values(pages)) await paint(browser, url, heading);
  for (let round = 0; round < ROUNDS; round += 1) {
    for (const [name, [url, heading]] of Object.entries(pages)) {
      runs[name as keyof typeof pages].push(await paint(browser, url, heading));
    }
  }
  const time = (name: keyof typeof pages) => median(runs[name].map((run) => run.time));
  const [ours, copy, bare] = [time('ours'), time('copy'), time('bare')];
  const count = (name: keyof typeof pages, seen: (run: Paint) => boolean) =>
    `${runs[name].filter(seen).length}/${ROUNDS}`;
  const swaps = count('ours', (run) => run.swapped);
  const late = (name: keyof typeof pages) => count(name, (run) => run.lateText && !run.swapped);
  const otherScreens = count('ours', (run) => run.otherScreen);
  console.log(
    `bench signin_first_paint: ${(ours / copy).toFixed(2)}x (${ours.toFixed(0)} ms vs ` +
      `${copy.toFixed(0)} ms for the screen without script; font swaps ${swaps}, ` +
      `text drawn late ${late('ours')} (without script ${late('copy')}), ` +
      `another screen first ${otherScreens}; against the bare page ` +
      `${(ours / bare).toFixed(2)}x, ${bare.toFixed(0)} ms)`,
  );
  if (process.env.BENCH_VERBOSE) {
    for (const [name, list] of Object.entries(runs)) {
      const shown = list.map(
        (run) =>
          `${run.time.toFixed(0)}${run.swapped ? '*' : ''}` +
          (run.lateText ? `+${run.fontLag.toFixed(0)}` : ''),
      );
      console.log(`  ${name}: ${shown.join(' ')}`);
    }
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(root, { recursive: true, force: true });
}
