// Checks of a whole view that run inside the page: the WCAG 2.1 A/AA audit (axe-core) and the
// cut or wrapped control labels. They are plain functions that use nothing from their
// surroundings, handed over as source, so the same checks run in Chromium (Playwright's
// evaluate) and in the shell's WebKit (WebDriver's execute).
import type axe from 'axe-core';

/** A serious or critical fault of one rule, with the elements it was found on. */
export interface PageFinding {
  rule: string;
  impact: string;
  nodes: string[];
}

/**
 * Lets the view's entrance animations end (so colours are measured as they stay), then runs
 * axe's WCAG 2.1 A and AA rules and the disabled-button check. Needs `axe.source` run in the
 * page first. Gives the serious and critical faults.
 */
export async function auditInPage(): Promise<PageFinding[]> {
  await Promise.all(
    document
      .getAnimations()
      .filter((a) => Number.isFinite(a.effect?.getComputedTiming().endTime ?? Infinity))
      .map((a) => a.finished.catch(() => undefined)),
  );
  const a11y = (window as unknown as { axe: typeof axe }).axe;
  const result = await a11y.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa'] },
    resultTypes: ['violations'],
  });
  const findings = result.violations
    .filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => ({
      rule: v.id,
      impact: v.impact ?? '',
      nodes: v.nodes.map((n) => `${n.target.join(' ')}: ${n.failureSummary ?? ''}`),
    }));

  // axe leaves disabled controls out. Ours must still be legible (4.5:1, measured with axe's own
  // colour reading, present at run time but not in its types) and say why they are disabled: a
  // description, or an empty required field of their form.
  const colours = (
    a11y.commons as unknown as {
      color: {
        getForegroundColor(node: Element): object | null;
        getBackgroundColor(node: Element, stack: Element[]): object | null;
        getContrast(background: object, foreground: object): number;
      };
    }
  ).color;
  const disabled: string[] = [];
  a11y.setup(document);
  try {
    for (const button of document.querySelectorAll<HTMLButtonElement>('button:disabled')) {
      if (button.dataset.loading !== undefined) continue;
      if (!button.checkVisibility({ visibilityProperty: true })) continue;
      const name = button.textContent?.trim();
      // An icon-only button has no text to read.
      if (!name) continue;
      const label = button.querySelector('.mantine-Button-label') ?? button;
      const fg = colours.getForegroundColor(label);
      const bg = colours.getBackgroundColor(label, []);
      const ratio = fg && bg ? colours.getContrast(bg, fg) : 0;
      if (ratio < 4.5) disabled.push(`"${name}": label contrast ${ratio.toFixed(2)}`);
      const described = (button.getAttribute('aria-describedby') ?? '')
        .split(/\s+/)
        .map((id) => document.getElementById(id))
        .some((el) => el !== null && el.offsetParent !== null && el.textContent?.trim());
      const missing = [...(button.form?.elements ?? [])].some(
        (field) =>
          field instanceof HTMLInputElement &&
          (field.required || field.getAttribute('aria-required') === 'true') &&
          field.value === '',
      );
      if (!described && !missing) disabled.push(`"${name}": nothing says why it is disabled`);
    }
  } finally {
    a11y.teardown();
  }
  if (disabled.length > 0) {
    findings.push({ rule: 'disabled-button', impact: 'serious', nodes: disabled });
  }
  return findings;
}

/**
 * Control labels that are cut (their text overflows the box) or wrapped (over more than one
 * line), and placeholders wider than their field. Names of files and jobs are data, cut with an
 * ellipsis and a tooltip by design; they are not looked at.
 */
export function labelFaultsInPage(): string[] {
  const faults: string[] = [];
  const describe = (el: Element) =>
    `${el.tagName.toLowerCase()}${el.id ? '#' + el.id : ''} "${el.textContent?.trim().slice(0, 40)}"`;
  // The most lines any block of the element spreads its text over (a tile's label, value and
  // caption are blocks of their own, each on one line).
  const lines = (el: Element) => {
    const bottoms = new Map<Element, number[]>();
    const walker = document.createTreeWalker(el, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      if (!node.textContent?.trim()) continue;
      let block = node.parentElement!;
      while (block !== el && /^(inline|contents)/.test(getComputedStyle(block).display)) {
        block = block.parentElement!;
      }
      const range = document.createRange();
      range.selectNodeContents(node);
      const list = bottoms.get(block) ?? [];
      for (const rect of range.getClientRects()) if (rect.width > 0) list.push(rect.bottom);
      bottoms.set(block, list);
    }
    let most = 0;
    for (const list of bottoms.values()) {
      list.sort((a, b) => a - b);
      const count = list.filter((bottom, i) => i === 0 || bottom - list[i - 1]! > 6).length;
      most = Math.max(most, count);
    }
    return most;
  };
  const cut = (el: Element) =>
    [el, ...el.querySelectorAll('*')].some(
      (part) =>
        part instanceof HTMLElement &&
        part.textContent?.trim() &&
        getComputedStyle(part).overflowX !== 'visible' &&
        part.scrollWidth > part.clientWidth + 1,
    );
  const controls = document.querySelectorAll(
    [
      'button',
      '[role="tab"]',
      '.mantine-Badge-root',
      '.ys-row-pill',
      '.mantine-Chip-label',
      'th',
      '.ys-job-table td:not(:first-child)',
      '.ys-invite-table td:not(.ys-invite-note)',
      '.ys-kv-list td',
      '.ys-artifact-row__meta',
      '.ys-page-header__title',
      '.mantine-Card-root .mantine-Title-root',
    ].join(', '),
  );
  for (const el of controls) {
    if (!el.checkVisibility({ visibilityProperty: true }) || !el.textContent?.trim()) continue;
    if (el.closest('.ys-tab--file, .ys-artifact-row__name, .ys-job-table__title')) continue;
    if (el.matches('.ys-page-header__title')) continue;
    // Texts kept for assistive technology only are clipped on purpose.
    if (el.querySelector('.mantine-VisuallyHidden-root')) continue;
    // The collapsed rail shows icons only; its labels are hidden on purpose.
    if (el.closest('#side-menu[data-expanded="false"]')) continue;
    if (cut(el)) faults.push(`cut: ${describe(el)}`);
    if (lines(el) > 1) faults.push(`wrapped: ${describe(el)}`);
  }
  const canvas = document.createElement('canvas').getContext('2d')!;
  for (const input of document.querySelectorAll<HTMLInputElement>('input[placeholder]')) {
    if (!input.checkVisibility() || !input.placeholder) continue;
    const style = getComputedStyle(input);
    canvas.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const room = input.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    if (canvas.measureText(input.placeholder).width > room + 1) {
      faults.push(`placeholder cut: #${input.id} "${input.placeholder}"`);
    }
  }
  return faults;
}
