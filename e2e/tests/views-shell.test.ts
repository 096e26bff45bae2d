// Every view in the real shell window (WebKitGTK under Xvfb), in both themes and languages, at
// 1280 px and at the 960 px minimum, with the side rail pinned and not: axe's WCAG 2.1 A/AA
// audit finds no serious or critical fault, and no control label is cut or wrapped. The same
// checks as in Chromium, on what WebKit draws with the shell's own fonts. One shell serves the
// walk: the stored choices take effect on a reload, and the window is resized in place.
import axe from 'axe-core';
import { afterAll, beforeAll, expect, it } from 'vitest';
import { seedViews, walkViews, type SeededViews, type WalkView } from '../support/seeded-views.ts';
import { makeShellHome, waitForBridge } from '../support/shell-bridge.ts';
import {
  navigateIn,
  reloadWith,
  resizeWindow,
  runInPage,
  startDefaultBackend,
  type DefaultBackend,
} from '../support/shell-page.ts';
import { auditInPage, labelFaultsInPage } from '../support/view-checks.ts';
import { ShellSession } from '../support/webdriver.ts';

const THEMES = ['dark', 'light'] as const;
const LOCALES = ['en', 'zh-CN'] as const;
const SIZES = [
  { width: 1280, height: 840 },
  { width: 960, height: 640 },
];

let hub: DefaultBackend;
let seeded: SeededViews;
let shell: ShellSession;

beforeAll(async () => {
  hub = await startDefaultBackend();
  seeded = await seedViews(hub.backend, hub.seeded);
  shell = await ShellSession.start({ env: makeShellHome('corvane-views-home-').env });
  // axe takes a while on a software-drawn page.
  await shell.command('POST', '/timeouts', { script: 120_000 });
  await waitForBridge(shell);
}, 300_000);

afterAll(async () => {
  await shell?.stop();
  await hub?.stop();
});

async function bringUp(view: WalkView): Promise<void> {
  await navigateIn(shell, view.path);
  for (const [selector, count] of view.ready) {
    await shell.waitFor<boolean>(
      `return document.querySelectorAll(${JSON.stringify(selector)}).length >= ${count};`,
      30_000,
    );
  }
  if (view.act && 'click' in view.act) {
    await shell.execute('document.querySelector(arguments[0]).click();', view.act.click);
    await shell.waitFor<boolean>(
      `return !!document.querySelector(${JSON.stringify(view.act.until)});`,
      30_000,
    );
  } else if (view.act) {
    // As typing would: React hears the input event of a value set through the native setter.
    await shell.execute(
      `const field = document.querySelector(arguments[0]);
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(field, '');
       field.dispatchEvent(new Event('input', { bubbles: true }));`,
      view.act.clear,
    );
  }
}

/** The audit's and the label check's faults of the view on screen, each named by `where`. */
async function check(where: string): Promise<string[]> {
  if (!(await shell.execute<boolean>("return 'axe' in window;"))) {
    await shell.execute(axe.source);
  }
  const findings = await runInPage(shell, auditInPage);
  const labels = await runInPage(shell, labelFaultsInPage);
  return [
    ...findings.map((f) => `${where} — ${f.rule} (${f.impact}):\n  ${f.nodes.join('\n  ')}`),
    ...labels.map((fault) => `${where} — ${fault}`),
  ];
}

it('has no serious accessibility fault and no cut or wrapped label in any view, theme, language or size', async () => {
  const faults: string[] = [];
  for (const theme of THEMES) {
    for (const locale of LOCALES) {
      await reloadWith(shell, { theme, locale, session: null });
      // The page's own sign-in screen, once it has replaced the copy the document drew.
      await shell.waitFor<boolean>(
        `return !!document.getElementById('auth-submit-btn') &&
           !document.getElementById('first-screen') &&
           document.documentElement.dataset.corvaneScheme === ${JSON.stringify(theme)};`,
        30_000,
      );
      for (const size of SIZES) {
        await resizeWindow(shell, size);
        faults.push(...(await check(`sign-in ${theme} ${locale} ${size.width}`)));
      }
      // The rail pinned open in one theme, collapsed in the other: each language and size is
      // seen both ways.
      await reloadWith(shell, { session: hub.adminSession, menuPinned: theme === 'dark' });
      await shell.waitFor<boolean>("return !!document.getElementById('side-menu');", 30_000);
      for (const size of SIZES) {
        await resizeWindow(shell, size);
        for (const view of walkViews(seeded)) {
          await bringUp(view);
          faults.push(...(await check(`${view.name} ${theme} ${locale} ${size.width}`)));
        }
      }
    }
  }
  expect(faults.join('\n')).toBe('');
}, 1_200_000);
