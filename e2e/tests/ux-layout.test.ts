// The page at the smallest window it supports (960 × 640): the job detail keeps its header in
// view while the timeline follows a running job, the reader can scroll up without being pulled
// back, the collapsed rail shows its icons, toasts keep clear of the header's actions and the
// caption buttons, the job list keeps its filter and search across a visit to a job, and no
// view cuts or wraps a control's label in either language.
import type { Locator, Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { navigate, signIn, useHub } from '../support/hub.ts';
import { labelFaultsInPage } from '../support/view-checks.ts';

const WINDOW = { width: 960, height: 640 };
const hub = useHub({ signedInTab: { path: '/jobs', context: { viewport: WINDOW } } });
let workerSide: DetailHub;

beforeAll(() => {
  workerSide = new DetailHub(hub.backend);
});

type Box = { x: number; y: number; width: number; height: number };

async function box(locator: Locator): Promise<Box> {
  const found = await locator.boundingBox();
  if (!found) throw new Error('element is not rendered');
  return found;
}

const intersects = (a: Box, b: Box) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

const inside = (inner: Box, outer: Box) =>
  inner.x >= outer.x - 0.5 &&
  inner.y >= outer.y - 0.5 &&
  inner.x + inner.width <= outer.x + outer.width + 0.5 &&
  inner.y + inner.height <= outer.y + outer.height + 0.5;

const viewport: Box = { x: 0, y: 0, ...WINDOW };

/** The panel under the tabs, which scrolls on its own. */
const panel = (page: Page) => page.locator('.ys-job-detail__panel');

const panelScroll = (page: Page) =>
  panel(page).evaluate((el) => ({
    top: el.scrollTop,
    fromEnd: el.scrollHeight - el.scrollTop - el.clientHeight,
  }));

async function waitForToastsGone(page: Page) {
  await page.waitForSelector('.ys-toast', { state: 'detached', timeout: 15_000 });
}

describe('job detail at the smallest window', () => {
  it('keeps a long title, the whole status and the actions in view while following', async () => {
    const title = `Review the mounting bracket drawing ${'and its tolerances '.repeat(6)}`;
    const job = await workerSide.createJob(hub.seeded.admin.id, { status: 'running', title });
    await workerSide.events(
      job.id,
      Array.from({ length: 60 }, (_, i) => ({ kind: 'message', message: `Step ${i + 1}` })),
    );
    const page = hub.page;
    await navigate(page, `/jobs/${job.id}`);
    await page.locator('.ys-timeline-row__text', { hasText: /^Step 60$/ }).waitFor();

    const pill = page.locator('.ys-page-header .ys-status-pill');
    const label = page.locator('.ys-page-header .ys-status-pill .mantine-Badge-label');
    const heading = page.locator('.ys-page-header__title');
    const cancel = page.locator('#job-cancel-btn');
    const check = async () => {
      for (const part of [pill, heading, cancel])
        expect(inside(await box(part), viewport)).toBe(true);
      // Whole: the label is not cut to an ellipsis.
      const cut = await label.evaluate((el) => el.scrollWidth > el.clientWidth);
      expect(cut).toBe(false);
      await expect(label.textContent()).resolves.toBe('Running');
      // The title wraps instead of pushing the status out or running under the actions.
      const headingBox = await box(heading);
      expect(headingBox.height).toBeGreaterThan(40);
      expect(intersects(headingBox, await box(cancel))).toBe(false);
    };
    await check();

    // The view itself does not scroll: following the tail moves only the timeline's panel.
    await expect(page.locator('#app-content').evaluate((el) => el.scrollTop)).resolves.toBe(0);
    await expect.poll(async () => (await panelScroll(page)).fromEnd).toBeLessThan(40);

    // The overview stays beside the main column, not below it.
    const overview = await box(page.locator('#job-overview'));
    expect(overview.y).toBeLessThan((await box(panel(page))).y + 10);

    // Reading an earlier step: new rows do not move the view, the jump button brings it back.
    await panel(page).evaluate((el) => el.scrollTo({ top: 0 }));
    await page.locator('#timeline-jump-latest').waitFor();
    await workerSide.event(job.id, 'message', 'Step 61');
    await page
      .locator('.ys-timeline-row__text', { hasText: /^Step 61$/ })
      .waitFor({ state: 'attached' });
    await page.waitForTimeout(3000);
    expect((await panelScroll(page)).top).toBe(0);
    await check();

    await page.click('#timeline-jump-latest');
    await expect.poll(async () => (await panelScroll(page)).fromEnd).toBeLessThan(40);
    await page.locator('#timeline-jump-latest').waitFor({ state: 'detached' });
    await workerSide.event(job.id, 'message', 'Step 62');
    await page.locator('.ys-timeline-row__text', { hasText: /^Step 62$/ }).waitFor();
    await expect.poll(async () => (await panelScroll(page)).fromEnd).toBeLessThan(40);
  });

  it('sits in the page container, clear of the rail and the window edge', async () => {
    const job = await workerSide.createJob(hub.seeded.admin.id, { status: 'succeeded' });
    await navigate(hub.page, `/jobs/${job.id}`);
    await hub.page.waitForSelector(`.ys-job-detail[data-job-id="${job.id}"]`);
    const rail = await box(hub.page.locator('#side-menu'));
    const header = await box(hub.page.locator('.ys-page-header'));
    const side = await box(hub.page.locator('.ys-job-detail__side'));
    expect(header.x - (rail.x + rail.width)).toBeGreaterThanOrEqual(31);
    expect(WINDOW.width - (side.x + side.width)).toBeGreaterThanOrEqual(31);
    expect(header.y - (await box(hub.page.locator('.ys-header'))).height).toBeGreaterThanOrEqual(
      23,
    );
    await expect(hub.page.locator('#job-rerun-btn').isVisible()).resolves.toBe(true);
  });
});

describe('a Markdown report in its tab', () => {
  it('scrolls with the panel, as one container, down to its last line', async () => {
    const job = await workerSide.createJob(hub.seeded.admin.id, { status: 'succeeded' });
    const lines = Array.from({ length: 80 }, (_, i) => `Finding ${i + 1}.`).join('\n\n');
    const report = await workerSide.file(
      job.id,
      'output',
      'report.md',
      new TextEncoder().encode(`# Report\n\n${lines}\n\nThe last line.\n`),
    );
    const page = hub.page;
    await navigate(page, `/jobs/${job.id}`);
    await page.click(`#view-${report}`);
    const last = page.locator('.ys-document-viewer p', { hasText: 'The last line.' });
    await last.waitFor();
    const document = page.locator('.ys-document-viewer__page');
    // The document does not scroll on its own.
    await expect(document.evaluate((el) => el.scrollHeight <= el.clientHeight + 1)).resolves.toBe(
      true,
    );
    await panel(page).evaluate((el) => el.scrollTo({ top: el.scrollHeight }));
    await expect.poll(async () => (await panelScroll(page)).fromEnd).toBeLessThan(2);
    expect(inside(await box(last), await box(panel(page)))).toBe(true);
  });
});

describe('frame', () => {
  it('shows every item icon on the collapsed rail and expands it on keyboard focus', async () => {
    const page = hub.page;
    await navigate(page, '/workers');
    await page.mouse.move(WINDOW.width - 10, WINDOW.height - 10);
    const menu = page.locator('#side-menu');
    await expect(menu.getAttribute('data-expanded')).resolves.toBe('false');
    const rail = await box(menu);
    const items = page.locator('#side-menu .ys-menu-item');
    const count = await items.count();
    expect(count).toBe(6);
    for (let i = 0; i < count; i += 1) {
      const icon = items.nth(i).locator('svg');
      await expect(icon.isVisible()).resolves.toBe(true);
      const iconBox = await box(icon);
      expect(iconBox.width).toBeGreaterThan(10);
      expect(inside(iconBox, rail)).toBe(true);
    }
    // Into the rail from the header by keyboard.
    await page.focus('.ys-header__avatar');
    await page.keyboard.press('Tab');
    await expect(
      page.evaluate(() => document.activeElement?.closest('#side-menu') !== null),
    ).resolves.toBe(true);
    await expect.poll(() => menu.getAttribute('data-expanded')).toBe('true');
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur());
    await expect.poll(() => menu.getAttribute('data-expanded')).toBe('false');
  });

  it('keeps toasts clear of the caption buttons and the header actions', async () => {
    // A stand-in for the shell's bridge object: the page draws its caption buttons for it.
    const context = await hub.browser.newContext({ viewport: WINDOW });
    await context.addInitScript(() => {
      localStorage.setItem('corvane-locale', 'en');
      let id = 0;
      (window as unknown as { __CORVANE__: unknown }).__CORVANE__ = {
        invoke: async (cmd: string) => (cmd === 'window:is_maximized' ? false : null),
        Channel: class {
          id = ++id;
          constructor(public onmessage: (m: unknown) => void = () => undefined) {}
          toJSON() {
            return { __corvaneChannel: this.id };
          }
        },
      };
    });
    const page = await context.newPage();
    try {
      const job = await workerSide.createJob(hub.seeded.admin.id, { status: 'running' });
      await page.goto(`${hub.server.url}/jobs/${job.id}`);
      // The sign-in screen opens with the address field focused.
      await page.waitForSelector('#auth-email');
      await expect.poll(() => page.evaluate(() => document.activeElement?.id)).toBe('auth-email');
      await page.fill('#auth-email', hub.seeded.admin.email);
      await page.fill('#auth-password', hub.seeded.admin.password);
      await page.click('#auth-submit-btn');
      await page.waitForSelector(`.ys-job-detail[data-job-id="${job.id}"]`);
      await page.click('#job-cancel-btn');
      await page.click('.ys-confirm-ok');
      const toast = page.locator('.ys-toast', { hasText: 'Job cancelled' });
      await toast.waitFor();
      const toastBox = await box(toast);
      const caption = await box(page.locator('#window-close-btn').locator('..'));
      expect(intersects(toastBox, caption)).toBe(false);
      const actions = page.locator('.ys-page-header__actions button');
      for (let i = 0; i < (await actions.count()); i += 1) {
        expect(intersects(toastBox, await box(actions.nth(i)))).toBe(false);
      }
      await page.click('#job-rerun-btn');
      const rerun = page.locator('.ys-toast', { hasText: 'A copy of this job was queued' });
      await rerun.waitFor();
      expect(
        intersects(await box(rerun), await box(page.locator('.ys-page-header__actions'))),
      ).toBe(false);
      await waitForToastsGone(page);
    } finally {
      await context.close();
    }
  });
});

describe('job list', () => {
  it('keeps its filter and search across opening a job and coming back', async () => {
    const page = hub.page;
    const job = await workerSide.createJob(hub.seeded.admin.id, {
      status: 'failed',
      title: 'Gearbox housing',
    });
    await workerSide.createJob(hub.seeded.admin.id, { status: 'failed', title: 'Other' });
    await navigate(page, '/jobs');
    await page.click('label[for="jobs-filter-failed"]');
    await page.fill('#jobs-search-input', 'gearbox');
    await page.locator(`#job-row-${job.id}`).waitFor();

    const expectKept = async () => {
      await page.locator(`#job-row-${job.id}`).waitFor();
      await expect(page.locator('#jobs-search-input').inputValue()).resolves.toBe('gearbox');
      await expect(page.locator('#jobs-filter-failed').isChecked()).resolves.toBe(true);
      await expect(page.locator('.ys-job-table tbody tr').count()).resolves.toBe(1);
    };

    // Back with the view's own arrow.
    await page.click(`#job-row-${job.id} td`);
    await page.waitForSelector(`.ys-job-detail[data-job-id="${job.id}"]`);
    await page.click('.ys-page-header__back');
    await expectKept();
    expect(new URL(page.url()).searchParams.get('filter')).toBe('failed');

    // Back through the history.
    await page.click(`#job-row-${job.id} td`);
    await page.waitForSelector(`.ys-job-detail[data-job-id="${job.id}"]`);
    await page.goBack();
    await expectKept();
  });
});

/** Cut or wrapped control labels of the view on screen. */
const labelFaults = (page: Page) => page.evaluate(labelFaultsInPage);

describe('every view at the smallest window', () => {
  it('cuts and wraps no control label in either language, with the rail pinned or not', async () => {
    const job = await workerSide.createJob(hub.seeded.admin.id, {
      status: 'succeeded',
      title: 'Bracket drawings',
      result_summary: 'Done.',
    });
    const outputs: string[] = [];
    for (const name of ['a.md', 'b.md', 'c.md', 'notes.md', 'summary.md', 'plan.md']) {
      outputs.push(await workerSide.file(job.id, 'output', name, new TextEncoder().encode('# x')));
    }
    const step = await workerSide.file(job.id, 'output', 'housing.step', new Uint8Array([1]));
    await workerSide.file(
      job.id,
      'input',
      `${'a very long input file name '.repeat(4)}.dxf`,
      new Uint8Array([1]),
    );
    const faults: string[] = [];
    const views: { path: string; ready: string; act?: (page: Page) => Promise<void> }[] = [
      { path: '/', ready: '#dash-recent-jobs tbody tr' },
      { path: '/jobs', ready: '.ys-job-table tbody tr' },
      { path: '/jobs/new', ready: '#agent-tile-talvor' },
      {
        path: `/jobs/${job.id}`,
        ready: `#view-${step}`,
        act: async (page) => {
          for (const id of [...outputs.slice(0, 5), step]) await page.click(`#view-${id}`);
          await page.locator(`#viewer-${step}-fit`).waitFor();
          // Six open files keep the tab bar on one row.
          const middles = await page.locator('.ys-tabs [role="tab"]').evaluateAll((tabs) =>
            tabs.map((tab) => {
              const box = tab.getBoundingClientRect();
              return box.top + box.height / 2;
            }),
          );
          if (Math.max(...middles) - Math.min(...middles) > 4) {
            faults.push(`job detail: the tabs take more than one row`);
          }
        },
      },
      { path: '/workers', ready: '#worker-card-demo-worker' },
      {
        path: '/settings',
        ready: '#settings-updates',
        act: async (page) => {
          // Every card's heading sits at the same distance from its card's top edge.
          const offsets = await page
            .locator('#view-settings .mantine-Card-root')
            .evaluateAll((cards) =>
              cards.map((card) => {
                const heading = card.querySelector('h4')!;
                return heading.getBoundingClientRect().top - card.getBoundingClientRect().top;
              }),
            );
          if (Math.max(...offsets) - Math.min(...offsets) > 0.5) {
            faults.push(`settings: card headings sit at ${offsets.join(', ')} px`);
          }
        },
      },
    ];
    for (const locale of ['en', 'zh-CN']) {
      for (const pinned of [false, true]) {
        const context = await hub.browser.newContext({ viewport: WINDOW });
        await context.addInitScript(
          (chosen) => {
            localStorage.setItem('corvane-locale', chosen.locale);
            localStorage.setItem('corvane-menu-pinned', JSON.stringify(chosen.pinned));
          },
          { locale, pinned },
        );
        try {
          const page = await context.newPage();
          await page.goto(hub.server.url + '/');
          await signIn(page, hub.seeded.admin.email, hub.seeded.admin.password);
          for (const view of views) {
            await navigate(page, view.path);
            await page.locator(view.ready).first().waitFor();
            await view.act?.(page);
            const where = `${view.path} ${locale}${pinned ? ' pinned' : ''}`;
            faults.push(...(await labelFaults(page)).map((fault) => `${where}: ${fault}`));
          }
        } finally {
          await context.close();
        }
      }
    }
    expect(faults).toEqual([]);
  }, 240_000);
});
