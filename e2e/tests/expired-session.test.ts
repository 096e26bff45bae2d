// A signed-in tab whose access token has expired, reloaded while the real local backend hangs
// (a listener on its port that never answers): the real auth client's renewal of the token
// retries for up to 30 s, yet the view says within about ten seconds that the server did not
// answer, with Retry, and never shows the sign-in screen or an empty list. Once the backend is
// back the token is renewed and Retry loads the data.
import net from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { useHub } from '../support/hub.ts';

const hub = useHub({ signedInTab: { path: '/' } });
let jobId = '';
let silent: net.Server | null = null;
const held: net.Socket[] = [];

async function hangBackend() {
  const port = Number(new URL(hub.backend.url).port);
  await hub.backend.stop();
  silent = net.createServer((socket) => held.push(socket));
  await new Promise<void>((resolve) => silent!.listen(port, '127.0.0.1', resolve));
}

async function bringBackendBack() {
  if (!silent) return;
  for (const socket of held.splice(0)) socket.destroy();
  await new Promise((resolve) => silent!.close(resolve));
  silent = null;
  await hub.restartBackend();
}

beforeAll(async () => {
  jobId = (await new DetailHub(hub.backend).createJob(hub.seeded.admin.id, { title: 'Bracket' }))
    .id;
  await hub.page.waitForSelector('#side-menu');
});

afterAll(bringBackendBack);

describe('an expired session with the backend hung', () => {
  it('fails the view within about ten seconds, then Retry loads it once the backend is back', async () => {
    const { page } = hub;
    await page.evaluate(() => {
      const stored = JSON.parse(localStorage.getItem('corvane-auth')!) as { expires_at: number };
      stored.expires_at = Math.floor(Date.now() / 1000) - 60;
      localStorage.setItem('corvane-auth', JSON.stringify(stored));
    });
    await hangBackend();

    await page.goto(hub.server.url + '/jobs');
    const started = Date.now();
    await page.waitForSelector('#jobs-load-failed', { timeout: 30_000 });
    expect((Date.now() - started) / 1000).toBeLessThan(12);
    await expect(page.locator('#jobs-load-failed .ys-error-text').textContent()).resolves.toBe(
      'The server did not answer in time. Try again in a moment.',
    );
    for (const never of ['#signin-screen', '#jobs-empty']) {
      await expect(page.locator(never).count(), never).resolves.toBe(0);
    }

    await bringBackendBack();
    await page.click('#jobs-retry-btn');
    await page.waitForSelector(`#job-row-${jobId}`, { timeout: 30_000 });
    await expect(page.locator('#signin-screen').count()).resolves.toBe(0);
  }, 90_000);
});
