// Every view, in both themes and both languages, run through axe's WCAG 2.1 A and AA rules:
// no serious or critical violation anywhere. One backend, one seed and one browser serve the
// whole walk; each theme and language gets a context of its own, so every screen is drawn as
// it first appears to a user who chose them.
import axe from 'axe-core';
import type { BrowserContext, Page } from 'playwright-core';
import { expect, it } from 'vitest';
import { navigate, signIn, useHub } from '../support/hub.ts';
import { seedViews, walkViews, type SeededViews } from '../support/seeded-views.ts';
import { auditInPage, type PageFinding } from '../support/view-checks.ts';

const THEMES = ['dark', 'light'] as const;
const LOCALES = ['en', 'zh-CN'] as const;

let seeded: SeededViews;
const hub = useHub({
  invitations: 1,
  prepare: async (h) => {
    seeded = await seedViews(h.backend, h.seeded);
  },
  startTimeoutMs: 300_000,
});

interface Finding extends PageFinding {
  where: string;
}

async function audit(page: Page, where: string): Promise<Finding[]> {
  if (!(await page.evaluate(() => 'axe' in window))) await page.evaluate(axe.source);
  return (await page.evaluate(auditInPage)).map((f) => ({ where, ...f }));
}

async function openContext(theme: string, locale: string): Promise<BrowserContext> {
  const context = await hub.browser.newContext({
    viewport: { width: 1280, height: 800 },
    reducedMotion: 'reduce',
  });
  await context.addInitScript(
    (chosen) => {
      localStorage.setItem('corvane-theme', JSON.stringify(chosen.theme));
      localStorage.setItem('corvane-locale', chosen.locale);
    },
    { theme, locale },
  );
  return context;
}

it('has no serious or critical WCAG 2.1 AA violation in any view, theme or language', async () => {
  const findings: Finding[] = [];
  for (const theme of THEMES) {
    for (const locale of LOCALES) {
      const context = await openContext(theme, locale);
      try {
        const page = await context.newPage();
        await page.goto(hub.server.url + '/');
        await page.waitForSelector('#auth-submit-btn');
        await expect
          .poll(() => page.evaluate(() => document.documentElement.dataset.corvaneScheme))
          .toBe(theme);
        findings.push(...(await audit(page, `sign-in ${theme} ${locale}`)));
        await signIn(page, hub.seeded.admin.email, hub.seeded.admin.password);
        for (const view of walkViews(seeded)) {
          await navigate(page, view.path);
          for (const [ready, count] of view.ready) {
            await page
              .locator(ready)
              .nth(count - 1)
              .waitFor();
          }
          if (view.act && 'click' in view.act) {
            await page.click(view.act.click);
            await page.locator(view.act.until).first().waitFor();
          } else if (view.act) {
            await page.fill(view.act.clear, '');
          }
          findings.push(...(await audit(page, `${view.name} ${theme} ${locale}`)));
        }
      } finally {
        await context.close();
      }
    }
  }
  const count = findings.reduce((sum, f) => sum + f.nodes.length, 0);
  const report = findings
    .map((f) => `${f.where} — ${f.rule} (${f.impact}):\n  ${f.nodes.join('\n  ')}`)
    .join('\n');
  expect(report, `${count} serious or critical violations`).toBe('');
}, 600_000);
