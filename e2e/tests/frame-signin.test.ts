// The frame in Chromium against a real local backend: signing up with an invitation,
// signing in and out, routes, language, theme and the side menu.
import type { BrowserContext, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { signIn, useHub } from '../support/hub.ts';

const hub = useHub({ backend: { confirmEmail: true }, invitations: 2 });

async function openPage(context: BrowserContext, pathName = '/'): Promise<Page> {
  const page = await context.newPage();
  await page.goto(hub.server.url + pathName);
  return page;
}

async function adminRequest(method: string, route: string, body?: unknown): Promise<unknown> {
  const res = await fetch(`${hub.backend.url}/auth/v1/admin${route}`, {
    method,
    headers: {
      apikey: hub.backend.serviceRoleKey,
      authorization: `Bearer ${hub.backend.serviceRoleKey}`,
      'content-type': 'application/json',
    },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (!res.ok) throw new Error(`${method} ${route}: ${res.status} ${await res.text()}`);
  return res.json();
}

interface AdminUser {
  id: string;
  email: string;
  user_metadata: Record<string, unknown>;
}

async function adminUser(email: string): Promise<AdminUser> {
  const { users } = (await adminRequest('GET', '/users?per_page=1000')) as {
    users: AdminUser[];
  };
  const user = users.find((u) => u.email === email);
  if (!user) throw new Error(`no user ${email}`);
  return user;
}

const historyLength = (page: Page) => page.evaluate(() => history.length);

describe('sign-up and sign-in', () => {
  it('rejects an invalid invitation before the auth service is asked', async () => {
    const context = await hub.browser.newContext();
    const page = await openPage(context);
    const signUps: string[] = [];
    page.on('request', (r) => r.url().includes('/auth/v1/signup') && signUps.push(r.url()));
    await page.click('#auth-to-sign-up');
    await page.fill('#auth-invite-code', 'NOPE-NOPE');
    await page.fill('#auth-email', 'nobody@example.com');
    await page.fill('#auth-password', 'secret-pass-1');
    await page.click('#auth-submit-btn');
    await expect(page.locator('#auth-error').textContent()).resolves.toContain(
      '邀请码无效、已过期或已用完',
    );
    expect(signUps).toEqual([]);
    await context.close();
  });

  it('signs up with a code typed loosely, asks to confirm the e-mail, then signs in', async () => {
    const context = await hub.browser.newContext();
    const page = await openPage(context, '/jobs/new');
    const checked: unknown[] = [];
    page.on('request', (r) => {
      if (r.url().includes('/rest/v1/rpc/invitation_valid')) checked.push(r.postDataJSON());
    });
    const code = hub.seeded.invitationCodes[0]!;
    const email = `new.user.${Date.now()}@example.com`;
    await page.click('#auth-to-sign-up');
    await page.fill('#auth-invite-code', `  ${code.toLowerCase()}  `);
    await page.fill('#auth-display-name', ' Ada ');
    await page.fill('#auth-email', email);
    await page.fill('#auth-password', 'secret-pass-1');
    await page.click('#auth-submit-btn');

    await page.waitForSelector('#auth-notice');
    expect(await page.locator('#auth-notice').textContent()).toContain('注册成功');
    expect(checked).toEqual([{ p_code: code }]);
    // Back in sign-in mode with the typed values kept.
    expect(await page.locator('#auth-invite-code').count()).toBe(0);
    expect(await page.inputValue('#auth-email')).toBe(email);

    // An unconfirmed account gets the service's own message.
    await page.click('#auth-submit-btn');
    await page.waitForSelector('#auth-error');
    expect(await page.locator('#auth-error').textContent()).toMatch(/confirm/i);

    const user = await adminUser(email);
    expect(user.user_metadata).toMatchObject({
      invite_code: code,
      display_name: 'Ada',
    });
    await adminRequest('PUT', `/users/${user.id}`, { email_confirm: true });

    await page.click('#auth-submit-btn');
    await page.waitForSelector('#side-menu');
    // The address held /jobs/new, so that is where the user lands.
    expect(new URL(page.url()).pathname).toBe('/jobs/new');
    expect(await page.locator('#menu-newJob').getAttribute('aria-current')).toBe('page');
    expect(await page.locator('#header-avatar').textContent()).toBe('AD');
    await context.close();
  });

  it('keeps the session across a reload, showing only the boot screen until restored', async () => {
    const context = await hub.browser.newContext();
    const page = await openPage(context);
    await signIn(page, hub.seeded.admin.email, hub.seeded.admin.password);
    await page.reload({ waitUntil: 'commit' });
    await page.waitForSelector('#boot-screen, #side-menu');
    expect(await page.locator('#signin-screen').count()).toBe(0);
    await page.waitForSelector('#side-menu');
    expect(await page.locator('#signin-screen').count()).toBe(0);
    await context.close();
  });

  it('signs out to the sign-in screen at / with an empty cache', async () => {
    const context = await hub.browser.newContext();
    const page = await openPage(context, '/workers');
    await signIn(page, hub.seeded.admin.email, hub.seeded.admin.password);
    await page.click('#header-avatar');
    await page.click('#header-logout-item');
    await page.waitForSelector('#signin-screen');
    expect(new URL(page.url()).pathname).toBe('/');
    expect(await page.evaluate(() => localStorage.getItem('corvane-auth'))).toBeNull();
    await context.close();
  });

  it('selects no text when the pointer is dragged across the brand', async () => {
    const context = await hub.browser.newContext();
    const page = await openPage(context);
    // The page's own screen, once it has taken over the document's copy.
    await page.waitForSelector('#signin-screen .ys-hero__name');
    await page.waitForSelector('#first-screen', { state: 'detached' });
    // Across the product name's text (a press on the logo would drag the image instead).
    const box = (await page.locator('#signin-screen .ys-hero__name').boundingBox())!;
    const y = box.y + box.height / 2;
    await page.mouse.move(box.x + 2, y);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2, y, { steps: 5 });
    await page.mouse.move(box.x + box.width - 2, y, { steps: 5 });
    await page.mouse.up();
    expect(await page.evaluate(() => String(window.getSelection()))).toBe('');
    await context.close();
  });
});

describe('signed-in frame', () => {
  let context: BrowserContext;
  let page: Page;

  beforeAll(async () => {
    context = await hub.browser.newContext({
      viewport: { width: 1280, height: 840 },
    });
    page = await openPage(context);
    await signIn(page, hub.seeded.admin.email, hub.seeded.admin.password);
  });
  afterAll(() => context?.close());

  it.each(['/dashboard', '/no/such/page'])('%s ends on / without a history entry', async (p) => {
    const tab = await openPage(context, '/jobs');
    await tab.waitForSelector('#side-menu');
    const before = await historyLength(tab);
    await tab.goto(hub.server.url + p);
    await tab.waitForSelector('#side-menu');
    await tab.waitForFunction(() => location.pathname === '/');
    expect(await historyLength(tab)).toBe(before + 1);
    await tab.goBack();
    await tab.waitForSelector('#side-menu');
    expect(new URL(tab.url()).pathname).toBe('/jobs');
    await tab.close();
  });

  it('switches language: texts, lang, title and the stored plain code', async () => {
    await page.evaluate(() => localStorage.setItem('corvane-locale', 'zh-CN'));
    await page.reload();
    await page.waitForSelector('#side-menu');
    expect(await page.getAttribute('#header-lang-btn', 'title')).toBe('语言: English');
    await page.click('#header-lang-btn');
    await page.waitForFunction(() => document.documentElement.lang === 'en');
    expect(await page.title()).toBe('VELK Corvane');
    expect(await page.locator('#menu-jobs').textContent()).toBe('Jobs');
    expect(await page.evaluate(() => localStorage.getItem('corvane-locale'))).toBe('en');
    await page.reload();
    await page.waitForSelector('#side-menu');
    expect(await page.getAttribute('html', 'lang')).toBe('en');
    await page.click('#header-lang-btn');
    await page.waitForFunction(() => document.documentElement.lang === 'zh-CN');
  });

  it('toggles the theme and resolves system to the system scheme', async () => {
    const scheme = () =>
      page.evaluate(() => [
        document.documentElement.getAttribute('data-corvane-scheme'),
        document.documentElement.getAttribute('data-mantine-color-scheme'),
        localStorage.getItem('corvane-theme'),
      ]);
    await page.evaluate(() => localStorage.removeItem('corvane-theme'));
    await page.reload();
    await page.waitForSelector('#side-menu');
    expect(await scheme()).toEqual(['dark', 'dark', null]);
    await page.click('#header-theme-btn');
    expect(await scheme()).toEqual(['light', 'light', '"light"']);

    await page.emulateMedia({ colorScheme: 'light' });
    await page.evaluate(() => localStorage.setItem('corvane-theme', '"system"'));
    await page.reload();
    await page.waitForSelector('#side-menu');
    expect(await scheme()).toEqual(['light', 'light', '"system"']);
    await page.click('#header-theme-btn');
    expect(await scheme()).toEqual(['dark', 'dark', '"dark"']);
  });

  it('keeps the menu pin across a reload and has no window chrome in a browser', async () => {
    expect(await page.getAttribute('#side-menu', 'data-expanded')).toBe('false');
    await page.click('#menu-pin-toggle');
    await page.mouse.move(900, 500);
    await page.waitForTimeout(300);
    expect(await page.getAttribute('#side-menu', 'data-expanded')).toBe('true');
    await page.reload();
    await page.waitForSelector('#side-menu');
    expect(await page.getAttribute('#side-menu', 'data-expanded')).toBe('true');
    expect(await page.evaluate(() => localStorage.getItem('corvane-menu-pinned'))).toBe('true');

    expect(await page.getAttribute('html', 'data-window-chrome')).toBe('browser');
    expect(await page.locator('.ys-drag-strip, #window-close-btn').count()).toBe(0);
    const padding = await page.$eval('#app-header', (e) => getComputedStyle(e).paddingRight);
    expect(padding).toBe('16px');
  });
});
