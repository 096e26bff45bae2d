import type { Browser } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { launchChromium } from '../support/chromium.ts';
import { pageDist } from '../support/paths.ts';
import { serveStatic, type StaticServer } from '../support/static-server.ts';

describe('the built page in Chromium', () => {
  let server: StaticServer;
  let browser: Browser;

  beforeAll(async () => {
    server = await serveStatic(pageDist);
    browser = await launchChromium();
  });
  afterAll(async () => {
    await browser?.close();
    await server?.close();
  });

  it('loads and renders into its root', async () => {
    const page = await browser.newPage();
    const errors: string[] = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(server.url);
    await expect(page.title()).resolves.toBe('VELK 启澜');
    await page.waitForSelector('#root h1');
    expect(await page.locator('#root h1').textContent()).toBe('VELK 启澜');
    expect(await page.getAttribute('html', 'lang')).toBe('zh-CN');
    expect(errors).toEqual([]);
  });
});
