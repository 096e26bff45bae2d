// First contentful paint of the sign-in screen against a static page on the same server. The
// browser is warmed up first (its first navigation pays for its own start), then the two pages
// are measured in turns and each figure is the median of its rounds.
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launchChromium } from '../../e2e/support/chromium.ts';
import { serveStatic } from '../../e2e/support/static-server.ts';

const dist = path.resolve(process.argv[2] ?? '../page/dist');
const root = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-page-'));
cpSync(dist, root, { recursive: true });
writeFileSync(
  path.join(root, 'baseline.html'),
  '<!doctype html><html><head><meta charset="utf-8"><title>b</title></head>' +
    '<body><h1>VELK Corvane</h1><p>Static baseline page.</p></body></html>',
);

const server = await serveStatic(root);
const browser = await launchChromium();
try {
  const firstPaint = async (url: string, ready: string): Promise<number> => {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForSelector(ready);
    const ms = await page.waitForFunction(() => {
      const entry = performance.getEntriesByName('first-contentful-paint')[0];
      return entry ? entry.startTime : 0;
    });
    const value = (await ms.jsonValue()) as number;
    await context.close();
    return value;
  };
  const ROUNDS = 7;
  const median = (values: number[]) => values.sort((a, b) => a - b)[values.length >> 1]!;
  await firstPaint(`${server.url}/baseline.html`, 'h1');
  const baselines: number[] = [];
  const ourRuns: number[] = [];
  for (let round = 0; round < ROUNDS; round += 1) {
    baselines.push(await firstPaint(`${server.url}/baseline.html`, 'h1'));
    ourRuns.push(await firstPaint(`${server.url}/`, '#auth-submit-btn'));
  }
  const baseline = median(baselines);
  const ours = median(ourRuns);
  console.log(
    `bench signin_first_paint: ${(ours / baseline).toFixed(2)}x (${ours.toFixed(0)} ms vs ${baseline.toFixed(0)} ms)`,
  );
} finally {
  await browser.close();
  await server.close();
  rmSync(root, { recursive: true, force: true });
}
