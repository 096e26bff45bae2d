import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { ShellSession } from '../support/webdriver.ts';

describe('the real shell window under Xvfb', () => {
  let shell: ShellSession;

  beforeAll(async () => {
    shell = await ShellSession.start();
  });
  afterAll(async () => {
    await shell?.stop();
  });

  it('shows the built-in page from the page origin in a centred 1280 × 840 window', async () => {
    const heading = await shell.waitFor<string>(
      "return document.querySelector('#root h1')?.textContent",
    );
    expect(heading).toBe('VELK 启澜');
    expect(await shell.command('GET', '/url')).toBe('corvane://localhost/index.html');
    expect(await shell.command('GET', '/title')).toBe('VELK 启澜');
    const rect = await shell.command<{ x: number; y: number; width: number; height: number }>(
      'GET',
      '/window/rect',
    );
    expect(rect).toEqual({ x: (1600 - 1280) / 2, y: (1000 - 840) / 2, width: 1280, height: 840 });
  });

  it('cannot be made smaller than 960 × 640', async () => {
    const rect = await shell.command<{ width: number; height: number }>('POST', '/window/rect', {
      width: 400,
      height: 300,
    });
    expect(rect.width).toBeGreaterThanOrEqual(960);
    expect(rect.height).toBeGreaterThanOrEqual(640);
  });
});
