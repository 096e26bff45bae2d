// The sign-in screen as the host document draws it before the page's script runs, and the page
// taking it over: the look chosen from storage, what was typed and asked for carried over, a
// submit before the takeover going nowhere, and a stored session showing the boot splash.
import type { BrowserContext, BrowserContextOptions, Page, Route } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { signIn, useHub } from '../support/hub.ts';

const hub = useHub();

// The page's entry script; without it only the document and its own inline script run.
const ENTRY = '**/assets/index-*.js';
// The start-up chunk: holding it back holds the takeover back.
const START_UP = '**/assets/start-*.js';

async function contextWith(
  storage: Record<string, string>,
  options: BrowserContextOptions = {},
): Promise<BrowserContext> {
  const context = await hub.browser.newContext(options);
  await context.addInitScript((items) => {
    for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
  }, storage);
  return context;
}

/** A page whose own script never runs. */
async function documentOnly(context: BrowserContext): Promise<Page> {
  const page = await context.newPage();
  await page.route(ENTRY, (route) => route.abort());
  await page.goto(hub.server.url + '/');
  await page.waitForLoadState('load');
  return page;
}

/** A page whose start-up waits until `release` is called. */
async function heldBack(context: BrowserContext): Promise<{ page: Page; release: () => void }> {
  const page = await context.newPage();
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  await page.route(START_UP, async (route: Route) => {
    await released;
    await route.continue();
  });
  await page.goto(hub.server.url + '/');
  await page.waitForSelector('#first-screen');
  return { page, release };
}

const rootLook = (page: Page) =>
  page.evaluate(() => {
    const root = document.documentElement;
    return {
      lang: root.lang,
      kitScheme: root.getAttribute('data-mantine-color-scheme'),
      scheme: root.getAttribute('data-corvane-scheme'),
      chrome: root.getAttribute('data-window-chrome'),
    };
  });

const surface = (page: Page) =>
  page.evaluate(
    () => getComputedStyle(document.querySelector('.ys-signin__form-panel')!).backgroundColor,
  );

const DARK_SURFACE = 'rgb(15, 22, 25)';
const LIGHT_SURFACE = 'rgb(247, 249, 250)';

describe('the sign-in screen the document draws', () => {
  const looks: {
    name: string;
    storage: Record<string, string>;
    system: 'dark' | 'light';
    look: { lang: string; scheme: string };
    heading: string;
    surface: string;
  }[] = [
    {
      name: 'nothing stored: Chinese, dark',
      storage: {},
      system: 'dark',
      look: { lang: 'zh-CN', scheme: 'dark' },
      heading: '欢迎回来',
      surface: DARK_SURFACE,
    },
    {
      name: 'English and light stored',
      storage: { 'corvane-locale': 'en', 'corvane-theme': '"light"' },
      system: 'dark',
      look: { lang: 'en', scheme: 'light' },
      heading: 'Welcome back',
      surface: LIGHT_SURFACE,
    },
    {
      name: 'the system scheme, light, and an unknown language',
      storage: { 'corvane-locale': 'fr', 'corvane-theme': '"system"' },
      system: 'light',
      look: { lang: 'zh-CN', scheme: 'light' },
      heading: '欢迎回来',
      surface: LIGHT_SURFACE,
    },
    {
      name: 'an unreadable theme',
      storage: { 'corvane-locale': 'en', 'corvane-theme': 'light' },
      system: 'light',
      look: { lang: 'en', scheme: 'dark' },
      heading: 'Welcome back',
      surface: DARK_SURFACE,
    },
  ];

  it.each(looks)('$name', async (c) => {
    const context = await contextWith(c.storage, { colorScheme: c.system });
    const page = await documentOnly(context);
    const drawn = await rootLook(page);
    expect(drawn).toEqual({
      lang: c.look.lang,
      kitScheme: c.look.scheme,
      scheme: c.look.scheme,
      chrome: 'browser',
    });
    expect(await page.textContent('#signin-screen .ys-signin__title')).toBe(c.heading);
    expect(await surface(page)).toBe(c.surface);
    expect(await page.isVisible('#boot-splash')).toBe(false);
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('auth-email');
    // Only the chosen look is in the document: one of each field.
    expect(await page.locator('#auth-email').count()).toBe(1);
    expect(await page.locator('.ys-drag-strip, .ys-caption').count()).toBe(0);

    // The page, when it runs, chooses the same look and draws its own screen in its place.
    const live = await context.newPage();
    await live.goto(hub.server.url + '/');
    await live.waitForSelector('#signin-screen');
    await live.waitForFunction(() => !document.getElementById('first-screen'));
    expect(await rootLook(live)).toEqual(drawn);
    expect(await live.textContent('#signin-screen .ys-signin__title')).toBe(c.heading);
    expect(await surface(live)).toBe(c.surface);
    await context.close();
  });

  it('needs nothing but the document', async () => {
    // Every other file (style sheets, the entry, start-up, fonts, the logo) is refused: the
    // screen must not wait for any of them before its first paint.
    const context = await contextWith({});
    const page = await context.newPage();
    await page.route('**/*', (route) =>
      new URL(route.request().url()).pathname === '/' ? route.continue() : route.abort(),
    );
    await page.goto(hub.server.url + '/');
    await page.waitForLoadState('load');
    expect(await page.isVisible('#signin-screen .ys-signin__title')).toBe(true);
    expect(await page.isVisible('#auth-email')).toBe(true);
    expect(await surface(page)).toBe(DARK_SURFACE);
    expect(await page.isVisible('#boot-splash')).toBe(false);
    await context.close();
  });

  it('has the faces its text is set in asked for from its head, each declared once', async () => {
    // A face the screen draws that the head does not ask for is fetched only once layout finds
    // its text, after the first paint; a second declaration of a face (start-up's style sheets)
    // is a second face, loaded again and swapped in.
    for (const storage of [{}, { 'corvane-locale': 'en' }] as Record<string, string>[]) {
      const context = await contextWith(storage);
      const page = await context.newPage();
      await page.goto(hub.server.url + '/');
      // After the takeover: start-up and its style sheets are in and the page draws the screen.
      await page.waitForFunction(() => !document.getElementById('first-screen'));
      await page.waitForSelector('#signin-screen .ys-signin__title');
      const fonts = await page.evaluate(async () => {
        await document.fonts.ready;
        const inter = [...document.fonts].filter((face) => face.family === 'Inter');
        return {
          preloaded: [...document.querySelectorAll<HTMLLinkElement>('link[rel=preload][as=font]')]
            .map((link) => link.href)
            .sort(),
          fetched: performance
            .getEntriesByType('resource')
            .filter((entry) => /\.woff2?$/.test(entry.name))
            .map((entry) => `${(entry as PerformanceResourceTiming).initiatorType} ${entry.name}`)
            .sort(),
          loaded: inter.filter((face) => face.status === 'loaded').length,
          declared: inter.map((face) => `${face.weight} ${face.style} ${face.unicodeRange}`),
        };
      });
      const where = JSON.stringify(storage);
      expect(fonts.preloaded.length, where).toBeGreaterThan(0);
      // Nothing fetched by the faces themselves, and every preloaded file drawn with.
      expect(fonts.fetched, where).toEqual(fonts.preloaded.map((href) => `link ${href}`));
      expect(fonts.loaded, where).toBe(fonts.preloaded.length);
      expect(fonts.declared.length, where).toBe(new Set(fonts.declared).size);
      await context.close();
    }
  });

  it('draws the form first and the hero, which is decoration, in a later frame', async () => {
    const context = await contextWith({});
    // Mutation callbacks run before every paint: the state noted when the heading first
    // appears is what the screen's first frame shows.
    await context.addInitScript(() => {
      const first: { heroShown?: boolean; heroTitleShown?: boolean } = {};
      (window as unknown as { firstFrame: typeof first }).firstFrame = first;
      const observer = new MutationObserver(() => {
        if (!document.querySelector('#signin-screen .ys-signin__title')) return;
        const title = document.querySelector('#first-screen .ys-hero__title');
        first.heroShown = document.getElementById('first-screen')!.hasAttribute('data-hero-shown');
        first.heroTitleShown = !!title && title.getClientRects().length > 0;
        observer.disconnect();
      });
      observer.observe(document, { childList: true, subtree: true });
    });
    const page = await documentOnly(context);
    expect(
      await page.evaluate(() => (window as unknown as { firstFrame: object }).firstFrame),
    ).toEqual({ heroShown: false, heroTitleShown: false });
    await page.waitForSelector('#first-screen[data-hero-shown]');
    // Its contents fade in to full opacity.
    await page.waitForFunction(
      () =>
        getComputedStyle(document.querySelector('#first-screen .ys-hero__body')!).opacity === '1',
    );
    expect(await page.isVisible('#first-screen .ys-hero__title')).toBe(true);
    await context.close();
  });

  it('draws the window chrome inside the shell', async () => {
    const context = await contextWith({ 'corvane-locale': 'en' });
    // The shell's bridge object, as the shell puts it into the page before any script; the
    // page's own script does not run here, so only the document's copy can call it.
    await context.addInitScript(() => {
      const calls: string[] = [];
      (window as unknown as { __calls: string[] }).__calls = calls;
      (window as unknown as { __CORVANE__: object }).__CORVANE__ = {
        invoke: (command: string) => {
          calls.push(command);
          return Promise.resolve(null);
        },
      };
    });
    const page = await documentOnly(context);
    expect((await rootLook(page)).chrome).toBe('frameless');
    expect(await page.locator('.ys-drag-strip').count()).toBe(1);
    const labels = await page
      .locator('.ys-caption button')
      .evaluateAll((buttons) => buttons.map((b) => b.getAttribute('aria-label')));
    expect(labels).toEqual(['Minimize', 'Maximize', 'Close']);

    // The window answers its buttons before the page's script has run.
    for (const id of ['window-minimize-btn', 'window-maximize-btn', 'window-close-btn']) {
      await page.click(`#${id}`);
    }
    expect(await page.evaluate(() => (window as unknown as { __calls: string[] }).__calls)).toEqual(
      ['window:minimize', 'window:toggle_maximize', 'window:close'],
    );
    await context.close();
  });

  it('shows the boot splash, not the sign-in screen, when a session is stored', async () => {
    const context = await contextWith({ 'corvane-auth': '{"access_token":"stale"}' });
    const page = await documentOnly(context);
    expect(await page.isVisible('#boot-splash')).toBe(true);
    expect(await page.locator('#first-screen, #signin-screen').count()).toBe(0);
    await context.close();
  });

  it('gives the boot splash a drag strip across the top inside the shell only', async () => {
    for (const inShell of [false, true]) {
      const context = await contextWith({ 'corvane-auth': '{"access_token":"stale"}' });
      if (inShell) {
        await context.addInitScript(() => {
          (window as unknown as { __CORVANE__: object }).__CORVANE__ = {
            invoke: () => Promise.resolve(null),
          };
        });
      }
      const page = await documentOnly(context);
      const strip = page.locator('#boot-splash [data-corvane-drag-region=""]');
      expect(await strip.isVisible(), `in the shell: ${inShell}`).toBe(inShell);
      if (inShell) {
        const width = page.viewportSize()!.width;
        expect(await strip.boundingBox()).toEqual({ x: 0, y: 0, width, height: 48 });
      }
      await context.close();
    }
  });
});

describe('the takeover', () => {
  it('keeps what was typed, the mode and the focus, and never shows a frame without the form', async () => {
    const context = await contextWith({});
    // Mutation callbacks run before every paint: a frame without the heading would be seen
    // here. The heading's element is noted too, to know that it was really replaced.
    await context.addInitScript(() => {
      const state = { seen: false, gap: false, headings: new Set<Element>() };
      (window as unknown as { headingWatch: typeof state }).headingWatch = state;
      new MutationObserver(() => {
        const heading = document.querySelector('#signin-screen .ys-signin__title');
        if (heading) {
          state.seen = true;
          state.headings.add(heading);
        } else if (state.seen) state.gap = true;
      }).observe(document, { childList: true, subtree: true });
    });
    const { page, release } = await heldBack(context);
    const navigations: string[] = [];
    page.on('framenavigated', (frame) => navigations.push(frame.url()));

    await page.fill('#auth-email', 'early@example.com');
    await page.click('#auth-to-sign-up');
    await page.click('#auth-lang-btn');
    // Every way to submit before the takeover: the (disabled) button, a scripted submit as a
    // password manager might make, and Enter in the password field, which keeps the focus.
    await page.click('#auth-submit-btn', { force: true });
    await page.evaluate(() =>
      document.querySelector<HTMLFormElement>('#first-screen form')!.requestSubmit(),
    );
    await page.fill('#auth-password', 'early-secret-1');
    await page.press('#auth-password', 'Enter');
    await page.waitForTimeout(200);
    expect(navigations).toEqual([]);
    expect(page.url()).toBe(hub.server.url + '/');

    release();
    await page.waitForFunction(() => !document.getElementById('first-screen'));
    await page.waitForSelector('#auth-invite-code');
    expect(await page.inputValue('#auth-email')).toBe('early@example.com');
    expect(await page.inputValue('#auth-password')).toBe('early-secret-1');
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('auth-password');
    // The language asked for on the document's screen, in the mode asked for there.
    await page.waitForFunction(() => document.documentElement.lang === 'en');
    expect(await page.textContent('#signin-screen .ys-signin__title')).toBe(
      'Create your Corvane account',
    );
    const watch = await page.evaluate(() => {
      const state = (
        window as unknown as { headingWatch: { gap: boolean; headings: Set<Element> } }
      ).headingWatch;
      return { gap: state.gap, headings: state.headings.size };
    });
    expect(watch).toEqual({ gap: false, headings: 2 });
    expect(navigations).toEqual([]);
    expect(page.url()).not.toContain('early-secret-1');
    await context.close();
  });

  it('signs in with what was typed before the takeover', async () => {
    const context = await contextWith({});
    const { page, release } = await heldBack(context);
    await page.fill('#auth-email', hub.seeded.admin.email);
    await page.fill('#auth-password', hub.seeded.admin.password);
    release();
    await page.click('#auth-submit-btn');
    await page.waitForSelector('#side-menu');
    await context.close();
  });

  it('goes away when the page finds a session after all', async () => {
    const context = await contextWith({});
    const { page, release } = await heldBack(context);
    // Signed in meanwhile in another tab: the session is stored when this page restores.
    const other = await context.newPage();
    await other.goto(hub.server.url + '/');
    await signIn(other, hub.seeded.admin.email, hub.seeded.admin.password);
    release();
    await page.waitForSelector('#side-menu');
    expect(await page.locator('#first-screen, #signin-screen').count()).toBe(0);
    await context.close();
  });
});
