// Every view that loads data, in Chromium, with the real local backend stopped and then hung (a
// listener on its port that never answers): each shows its failure, in plain words and with
// Retry, within about ten seconds, and never an empty state or an empty form in its place; once
// the backend is back, Retry loads the data.
import net from 'node:net';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { useHub } from '../support/hub.ts';
import { loadingViews, type ViewCase } from '../support/loading-views.ts';

const hub = useHub({ invitations: 1, signedInTab: { path: '/' } });
let jobId = '';

const VIEWS = loadingViews(() => jobId);

/**
 * Opens a path afresh (nothing cached) and gives the seconds from the page's load (when its
 * requests start) until its failure showed.
 */
async function secondsToFailure(page: Page, view: ViewCase): Promise<number> {
  await page.goto(hub.server.url + view.path());
  const started = Date.now();
  await page.waitForSelector(view.failed, { timeout: 30_000 });
  return (Date.now() - started) / 1000;
}

async function expectFailure(page: Page, view: ViewCase, text: string) {
  const failure = page.locator(view.failed);
  await expect(failure.getAttribute('role')).resolves.toBe('alert');
  await expect(failure.locator('.ys-error-text').textContent()).resolves.toBe(text);
  await expect(failure.locator('.ys-error-details').textContent()).resolves.toMatch(/\S/);
  await expect(page.locator(view.retry).isVisible()).resolves.toBe(true);
  for (const selector of view.never) {
    await expect(page.locator(selector).count(), selector).resolves.toBe(0);
  }
}

beforeAll(async () => {
  jobId = (await new DetailHub(hub.backend).createJob(hub.seeded.admin.id, { title: 'Bracket' }))
    .id;
  // The session is kept in the tab; the views below load afresh on each visit.
  await hub.page.waitForSelector('#side-menu');
});

describe('with the backend stopped', () => {
  beforeAll(async () => {
    await hub.backend.stop();
  });

  it.each(VIEWS)('the %s says it cannot reach the server, with Retry', async (_, view) => {
    const seconds = await secondsToFailure(hub.page, view);
    expect(seconds).toBeLessThan(10);
    await expectFailure(
      hub.page,
      view,
      'Cannot reach the server. Check your connection and try again.',
    );
  });

  it('says it in Chinese in the Chinese texts', async () => {
    await secondsToFailure(hub.page, VIEWS[1]![1]);
    await hub.page.click('#header-lang-btn');
    try {
      await expect(
        hub.page.locator('#jobs-load-failed .ys-error-text').textContent(),
      ).resolves.toBe('无法连接服务器。请检查网络连接后重试。');
    } finally {
      await hub.page.click('#header-lang-btn');
    }
  });

  it('loads the data on Retry once the backend is back', async () => {
    const list = VIEWS[1]![1];
    await secondsToFailure(hub.page, list);
    await hub.restartBackend();
    await hub.page.click(list.retry);
    await hub.page.waitForSelector(`#job-row-${jobId}`, { timeout: 20_000 });
    await expect(hub.page.locator(list.failed).count()).resolves.toBe(0);
  });
});

describe('with the backend hung', () => {
  let silent: net.Server;
  const held: net.Socket[] = [];

  beforeAll(async () => {
    const port = Number(new URL(hub.backend.url).port);
    await hub.page.goto(hub.server.url + '/');
    await hub.page.waitForSelector('#side-menu');
    await hub.backend.stop();
    silent = net.createServer((socket) => held.push(socket));
    await new Promise<void>((resolve) => silent.listen(port, '127.0.0.1', resolve));
  });

  afterAll(async () => {
    for (const socket of held) socket.destroy();
    await new Promise((resolve) => silent.close(resolve));
    await hub.restartBackend();
  });

  it.each([VIEWS[1]!, VIEWS[4]!])(
    'the %s says the server did not answer, within about ten seconds',
    async (_, view) => {
      const seconds = await secondsToFailure(hub.page, view);
      expect(seconds).toBeLessThan(12);
      await expectFailure(
        hub.page,
        view,
        'The server did not answer in time. Try again in a moment.',
      );
    },
    30_000,
  );
});
