// The keyboard of a tab list: the arrow keys move to the previous or next tab (round from the
// last to the first), Home and End to the first and last, and the tab reached is shown at once.
// Only the shown tab is in the Tab order, so Tab leaves the list for its panel.
import type { KeyboardEvent } from 'react';

const STEPS: Record<string, (index: number, count: number) => number> = {
  ArrowLeft: (index, count) => (index - 1 + count) % count,
  ArrowRight: (index, count) => (index + 1) % count,
  Home: () => 0,
  End: (_, count) => count - 1,
};

/** The `onKeyDown` of an element with the role `tablist` whose tabs are buttons. */
export function onTabListKeyDown(event: KeyboardEvent<HTMLElement>): void {
  const step = STEPS[event.key];
  const from = (event.target as HTMLElement).closest<HTMLElement>('[role="tab"]');
  if (!step || !from || event.altKey || event.ctrlKey || event.metaKey) return;
  const tabs = [...event.currentTarget.querySelectorAll<HTMLElement>('[role="tab"]')];
  const to = tabs[step(tabs.indexOf(from), tabs.length)];
  if (!to || to === from) return;
  event.preventDefault();
  to.focus();
  to.click();
}
