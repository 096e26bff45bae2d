// The settings view in Chromium against a real local backend: the language select records the
// choice in the profile (the header toggle does not), the theme select stores and applies, and
// the display name round-trips trimmed, with a refused update reported and the text kept.
import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { restClient, signIn, signUpMember, useHub } from '../support/hub.ts';

const hub = useHub({ invitations: 2, signedInTab: { path: '/settings' } });

const service = () => restClient(hub.backend);

async function storedProfile(id: string) {
  const { data, error } = await service()
    .from('profiles')
    .select('display_name, locale')
    .eq('id', id)
    .single();
  expect(error).toBeNull();
  return data as { display_name: string | null; locale: string };
}

async function choose(page: Page, select: string, option: string) {
  await page.click(select);
  await page.getByRole('option', { name: option, exact: true }).click();
}

const rootAttribute = (page: Page, name: string) =>
  page.evaluate((attribute) => document.documentElement.getAttribute(attribute), name);

describe('appearance', () => {
  it('records the language chosen here in the profile, but not the header toggle', async () => {
    const page = hub.page;
    const adminId = hub.seeded.admin.id;
    await page.waitForSelector('#settings-lang-select');
    await service().from('profiles').update({ locale: 'en' }).eq('id', adminId);

    await choose(page, '#settings-lang-select', '简体中文');
    await page.locator('.ys-page-header__title', { hasText: '设置' }).waitFor();
    await expect.poll(async () => (await storedProfile(adminId)).locale).toBe('zh-CN');
    expect(await page.evaluate(() => localStorage.getItem('corvane-locale'))).toBe('zh-CN');
    await expect(page.locator('#settings-account').textContent()).resolves.toContain('账号资料');

    const writes: string[] = [];
    page.on(
      'request',
      (r) =>
        r.url().includes('/rest/v1/profiles') && r.method() === 'PATCH' && writes.push(r.url()),
    );
    await page.click('#header-lang-btn');
    await page.locator('.ys-page-header__title', { hasText: 'Settings' }).waitFor();
    expect(await page.inputValue('#settings-lang-select')).toBe('English');
    await page.waitForTimeout(500);
    expect(writes).toEqual([]);
    expect((await storedProfile(adminId)).locale).toBe('zh-CN');
  });

  it('stores and applies the theme chosen here', async () => {
    const page = hub.page;
    await choose(page, '#settings-theme-select', 'Light');
    expect(await rootAttribute(page, 'data-corvane-scheme')).toBe('light');
    expect(await page.evaluate(() => localStorage.getItem('corvane-theme'))).toBe('"light"');
    await choose(page, '#settings-theme-select', 'Dark');
    expect(await rootAttribute(page, 'data-corvane-scheme')).toBe('dark');
    expect(await page.evaluate(() => localStorage.getItem('corvane-theme'))).toBe('"dark"');
  });

  it('shows only the browser note for downloads outside the shell', async () => {
    await expect(hub.page.locator('#settings-downloads').textContent()).resolves.toContain(
      'When running in a browser, the browser decides where downloads go.',
    );
    expect(await hub.page.locator('#settings-download-choose').count()).toBe(0);
  });
});

describe('account profile', () => {
  it('saves the display name trimmed and shows it again after a reload', async () => {
    const page = hub.page;
    expect(await page.textContent('#settings-email')).toBe(hub.seeded.admin.email);
    const save = page.locator('#settings-account button[type=submit]');
    await page.fill('#settings-display-name-input', '   ');
    expect(await save.isDisabled()).toBe(true);
    await page.fill('#settings-display-name-input', '  Grace Hopper  ');
    await page.press('#settings-display-name-input', 'Enter');
    await page.locator('.ys-toast', { hasText: 'Saved' }).waitFor();
    expect((await storedProfile(hub.seeded.admin.id)).display_name).toBe('Grace Hopper');
    // The header avatar's initials come from the same cached profile.
    await expect.poll(() => page.locator('#header-avatar').textContent()).toBe('GR');

    await page.reload();
    await page.waitForSelector('#settings-display-name-input');
    await expect.poll(() => page.inputValue('#settings-display-name-input')).toBe('Grace Hopper');
  });

  it('reports an update the backend refuses and keeps the typed name', async () => {
    const member = await signUpMember(hub.backend, hub.seeded.invitationCodes[0]!, {
      displayName: 'Member',
    });
    const context = await hub.browser.newContext();
    await context.addInitScript(() => localStorage.setItem('corvane-locale', 'en'));
    const page = await context.newPage();
    await page.goto(hub.server.url + '/settings');
    await signIn(page, member.email, member.password);
    await page.waitForSelector('#settings-display-name-input');

    // Row-level security lets a user change only a row it can see; without the row the update
    // reaches nothing and the page is told so.
    await service().from('profiles').delete().eq('id', member.id);
    await page.fill('#settings-display-name-input', 'Nobody');
    await page.click('#settings-account button[type=submit]');
    await page.locator('.ys-toast', { hasText: 'Something went wrong' }).waitFor();
    expect(await page.inputValue('#settings-display-name-input')).toBe('Nobody');
    await context.close();
  });
});
