// Invitation codes in Chromium against a real local backend: an administrator creates, copies
// and revokes codes, a new account uses one up, failures keep the form, and a user who is not
// an administrator neither sees the panel nor asks for the table.
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { restClient, signIn, signUpMember, useHub } from '../support/hub.ts';

const hub = useHub({
  invitations: 2,
  signedInTab: {
    path: '/settings',
    context: { permissions: ['clipboard-read', 'clipboard-write'] },
  },
});

const DAY_MS = 86_400_000;
const CODE = /^[A-HJ-NP-Z2-9]{10}$/;

const service = () => restClient(hub.backend);
const row = (page: Page, code: string) => page.locator(`#invite-list tr[data-code="${code}"]`);
const clipboard = (page: Page) => page.evaluate(() => navigator.clipboard.readText());

async function dismissToasts(page: Page) {
  await page.evaluate(() =>
    document.querySelectorAll<HTMLElement>('.ys-toast button').forEach((b) => b.click()),
  );
  await page.waitForSelector('.ys-toast', { state: 'detached', timeout: 15_000 });
}

async function choose(page: Page, select: string, option: string) {
  await page.click(select);
  await page.getByRole('option', { name: option, exact: true }).click();
}

/** Creates a code through the form and answers it once the list shows it. */
async function createCode(page: Page, note = ''): Promise<string> {
  await dismissToasts(page);
  await page.fill('#invite-note', note);
  await page.click('#invite-create');
  const toast = page.locator('.ys-toast', { hasText: 'Copied invitation code' });
  await toast.waitFor();
  const code = (await toast.textContent())!.match(/[A-HJ-NP-Z2-9]{10}/)![0];
  await row(page, code).waitFor();
  return code;
}

async function storedInvitation(code: string) {
  const { data, error } = await service().from('invitations').select('*').eq('code', code).single();
  expect(error).toBeNull();
  return data as {
    note: string | null;
    max_uses: number;
    uses: number;
    expires_at: string | null;
    revoked_at: string | null;
  };
}

beforeAll(async () => {
  await hub.page.waitForSelector('#settings-invitations');
});

describe('invitation administration', () => {
  it('creates a code that lands on the clipboard, and counts it used up once an account takes it', async () => {
    const page = hub.page;
    const before = Date.now();
    const code = await createCode(page, '  for Bo  ');
    expect(code).toMatch(CODE);
    expect(await clipboard(page)).toBe(code);
    // The note clears after success; the defaults are one use and seven days.
    expect(await page.inputValue('#invite-note')).toBe('');
    const stored = await storedInvitation(code);
    expect(stored).toMatchObject({ note: 'for Bo', max_uses: 1, uses: 0, revoked_at: null });
    const expires = Date.parse(stored.expires_at!);
    expect(expires - before).toBeGreaterThanOrEqual(7 * DAY_MS);
    expect(expires - Date.now()).toBeLessThanOrEqual(7 * DAY_MS);
    await expect(row(page, code).locator('.ys-invite-state').textContent()).resolves.toBe('Active');

    await signUpMember(hub.backend, code);

    await page.reload();
    await row(page, code).waitFor();
    await expect(row(page, code).locator('td').nth(2).textContent()).resolves.toBe('1 / 1');
    await expect(row(page, code).locator('.ys-invite-state').textContent()).resolves.toBe(
      'Used up',
    );
    expect(await row(page, code).getAttribute('class')).toContain('ys-muted');
  });

  it('stores 30 days and no expiry as chosen, and lists no expiry and a blank note plainly', async () => {
    const page = hub.page;
    await choose(page, '#invite-uses', '5');
    await choose(page, '#invite-validity', '30 days');
    const before = Date.now();
    const month = await createCode(page, 'month');
    const after = Date.now();
    const monthRow = await storedInvitation(month);
    expect(monthRow.max_uses).toBe(5);
    const expires = Date.parse(monthRow.expires_at!);
    expect(expires).toBeGreaterThanOrEqual(before + 30 * DAY_MS);
    expect(expires).toBeLessThanOrEqual(after + 30 * DAY_MS);

    await choose(page, '#invite-validity', 'No expiry');
    const forever = await createCode(page, '   ');
    expect(await storedInvitation(forever)).toMatchObject({
      note: null,
      expires_at: null,
      max_uses: 5,
    });
    const cells = row(page, forever).locator('td');
    await expect(cells.nth(1).textContent()).resolves.toBe('—');
    await expect(cells.nth(3).textContent()).resolves.toBe('No expiry');
    // The selects keep their choice between creations.
    expect(await page.inputValue('#invite-uses')).toBe('5');
    await choose(page, '#invite-uses', '1');
    await choose(page, '#invite-validity', '7 days');
  });

  it('revokes at once: the row is muted, its revoke button hidden, its copy button kept and focused', async () => {
    const page = hub.page;
    const code = await createCode(page, 'to revoke');
    const revoke = page.getByRole('button', { name: `Revoke ${code}` });
    await revoke.focus();
    await page.keyboard.press('Enter');
    await expect
      .poll(() => row(page, code).locator('.ys-invite-state').textContent())
      .toBe('Revoked');
    expect(await row(page, code).getAttribute('class')).toContain('ys-muted');
    expect((await storedInvitation(code)).revoked_at).not.toBeNull();
    const hidden = row(page, code).locator('.ys-invite-revoke');
    expect(await hidden.isVisible()).toBe(false);
    expect(await hidden.getAttribute('tabindex')).toBe('-1');
    expect(await page.getByRole('button', { name: `Revoke ${code}` }).count()).toBe(0);
    expect(await page.getByRole('button', { name: `Copy ${code}` }).isVisible()).toBe(true);
    // The focus moves from the revoke button that went away to the row's copy button.
    await expect
      .poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label')))
      .toBe(`Copy ${code}`);
  });

  it('reports a duplicate code and a refused clipboard, and keeps what the form holds', async () => {
    const page = hub.page;
    // Every draw the same: the second creation clashes with the first in the table.
    await page.evaluate(() => {
      const original = crypto.getRandomValues.bind(crypto);
      (window as unknown as { __restoreRandom: () => void }).__restoreRandom = () => {
        crypto.getRandomValues = original;
      };
      crypto.getRandomValues = ((bytes: Uint8Array) =>
        bytes.fill(0)) as typeof crypto.getRandomValues;
    });
    try {
      const first = await createCode(page);
      expect(first).toBe('AAAAAAAAAA');
      await dismissToasts(page);
      const pasted = 'n'.repeat(10_000);
      await page.locator('#invite-note').fill(pasted);
      expect(await page.inputValue('#invite-note')).toBe('n'.repeat(200));
      await choose(page, '#invite-validity', '30 days');
      await page.click('#invite-create');
      const failure = page.locator('.ys-toast', { hasText: 'Something went wrong' });
      await failure.waitFor();
      expect(await failure.textContent()).toMatch(/duplicate|already exists|unique/i);
      expect(await page.inputValue('#invite-note')).toBe('n'.repeat(200));
      expect(await page.inputValue('#invite-validity')).toBe('30 days');
      expect(await page.locator('#invite-list tbody tr').count()).toBe(
        (await service().from('invitations').select('code')).data!.length,
      );
    } finally {
      await page.evaluate(() =>
        (window as unknown as { __restoreRandom: () => void }).__restoreRandom(),
      );
    }

    await dismissToasts(page);
    await page.evaluate(() => {
      navigator.clipboard.writeText = () => Promise.reject(new Error('clipboard write refused'));
    });
    await page.getByRole('button', { name: 'Copy AAAAAAAAAA' }).click();
    await page.locator('.ys-toast', { hasText: 'clipboard write refused' }).waitFor();
    await page.fill('#invite-note', '');
  });
});

describe('a user who is not an administrator', () => {
  it('sees no invitation panel and sends no invitations request', async () => {
    const { email, password } = await signUpMember(hub.backend, hub.seeded.invitationCodes[1]!);

    const context = await hub.browser.newContext();
    await context.addInitScript(() => localStorage.setItem('corvane-locale', 'en'));
    const page = await context.newPage();
    const asked: string[] = [];
    page.on('request', (r) => r.url().includes('/rest/v1/invitations') && asked.push(r.url()));
    await page.goto(hub.server.url + '/settings');
    await signIn(page, email, password);
    await page.waitForSelector('#settings-about');
    // The profile has been read by now; give any stray list request time to show up.
    await page.waitForTimeout(1000);
    expect(await page.locator('#settings-invitations').count()).toBe(0);
    expect(asked).toEqual([]);
    await context.close();
  });
});
