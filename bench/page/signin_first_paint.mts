// Navigation to the paint of the sign-in screen, against a static page on the same server.
//
// What is timed is the paint of the screen itself: the presentation time of the sign-in form's
// heading, against that of the static page's heading, both from the browser's element timing.
// The page's first contentful paint would not do: the host document draws its boot screen
// (logo and spinner) long before the sign-in screen exists, and that paint is not the screen.
//
// Both pages are measured the same way and disturbed as little as possible: a small observer
// installed before the document is parsed tags the heading as it enters the document (before
// its first paint) and answers its paint time; nothing polls the page while it loads. The
// browser is warmed up first (its first navigation pays for its own start), each navigation
// gets a fresh context (empty cache, like a first start), the two pages are measured in turns
// and each figure is the median of its rounds.
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import type { Browser } from 'playwright-core';
import { launchChromium } from '../../e2e/support/chromium.ts';
import { serveStatic } from '../../e2e/support/static-server.ts';

const ROUNDS = 9;
const SIGN_IN_HEADING = '#signin-screen .ys-signin__title';
const BASELINE_HEADING = 'h1';

const dist = path.resolve(process.argv[2] ?? '../page/dist');
const root = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-page-'));
cpSync(dist, root, { recursive: true });
writeFileSync(
  path.join(root, 'baseline.html'),
  '<!doctype html><html lang="zh-CN"><head><meta charset="utf-8"><title>b</title></head>' +
    '<body><h1>VELK 启澜 欢迎回来</h1><p>静态基准页面。Static baseline page.</p></body></html>',
);

// Runs in the page before its document is parsed. Mutation callbacks run before the next
// paint, so the attribute is in place when the heading is first painted. Kept as plain script
// text: the loader that runs this file would add its own helpers to a compiled function.
const watchHeading = (selector: string) => `
  window.screenPainted = new Promise((resolve) => {
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.identifier === 'screen-heading') resolve(entry.renderTime || entry.startTime);
      }
    }).observe({ type: 'element', buffered: true });
  });
  const observer = new MutationObserver(() => {
    const heading = document.querySelector(${JSON.stringify(selector)});
    if (!heading) return;
    heading.setAttribute('elementtiming', 'screen-heading');
    observer.disconnect();
  });
  observer.observe(document, { childList: true, subtree: true });
`;

async function paintTime(browser: Browser, url: string, heading: string): Promise<number> {
  const context = await browser.newContext();
  try {
    const page = await context.newPage();
    await page.addInitScript({ content: watchHeading(heading) });
    await page.goto(url, { waitUntil: 'commit' });
    return await page.evaluate(
      () => (window as unknown as { screenPainted: Promise<number> }).screenPainted,
    );
  } finally {
    await context.close();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[values.length >> 1]!;

const server = await serveStatic(root);
const browser = await launchChromium();
try {
  const baselineUrl = `${server.url}/baseline.html`;
  const pageUrl = `${server.url}/`;
  await paintTime(browser, baselineUrl, BASELINE_HEADING);
  await paintTime(browser, pageUrl, SIGN_IN_HEADING);
  const baselines: number[] = [];
  const ourRuns: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    baselines.push(await paintTime(browser, baselineUrl, BASELINE_HEADING));
    ourRuns.push(await paintTime(browser, pageUrl, SIGN_IN_HEADING));
  }
  const baseline = median(baselines);
  const ours = median(ourRuns);
  console.log(
    `bench signin_first_paint: ${(ours / baseline).toFixed(2)}x (${ours.toFixed(0)} ms vs ${baseline.toFixed(0)} ms)`,
  );
  if (process.env.BENCH_VERBOSE) {
    console.log(`  sign-in: ${ourRuns.map((v) => v.toFixed(0)).join(' ')}`);
    console.log(`  static:  ${baselines.map((v) => v.toFixed(0)).join(' ')}`);
  }
} finally {
  await browser.close();
  await server.close();
  rmSync(root, { recursive: true, force: true });
}
