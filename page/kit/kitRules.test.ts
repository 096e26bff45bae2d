import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { initLocalisation } from '../i18n/i18n';
import { opensOutside, safeLinkTarget } from './markdownLinks';
import { MIN_BUSY_MS, refreshAction } from './refreshAction';
import { swallowsKey } from './selectFixup';
import { applyTheme, KIT_SCHEME_ATTRIBUTE, nextTheme, SCHEME_ATTRIBUTE } from './theme/applyTheme';
import { resolveTheme } from './themeChoice';

beforeAll(() => {
  initLocalisation();
});

describe('theme', () => {
  it('resolves system through the media query and never writes system', () => {
    expect(resolveTheme('system', () => false)).toBe('light');
    expect(resolveTheme('system', () => true)).toBe('dark');
    expect(resolveTheme('light', () => true)).toBe('light');

    const spy = vi
      .spyOn(window, 'matchMedia')
      .mockImplementation((query) => ({ matches: false, media: query }) as MediaQueryList);
    applyTheme('system');
    const root = document.documentElement;
    expect(root.getAttribute(KIT_SCHEME_ATTRIBUTE)).toBe('light');
    expect(root.getAttribute(SCHEME_ATTRIBUTE)).toBe('light');
    expect(root.getAttribute('data-corvane-theme')).toBe('classic');
    spy.mockRestore();
  });

  it.each([
    ['dark', 'light'],
    ['light', 'dark'],
    ['system', 'dark'],
  ] as const)('toggles from %s to %s', (from, to) => {
    expect(nextTheme(from)).toBe(to);
  });
});

describe('Markdown links', () => {
  it.each([
    ['https://example.com/a', 'https://example.com/a', true],
    ['HTTP://EXAMPLE.COM', 'HTTP://EXAMPLE.COM', true],
    ['mailto:a@b.c', 'mailto:a@b.c', false],
    ['xmpp:a@b.c', 'xmpp:a@b.c', false],
    ['ircs://irc.example/x', 'ircs://irc.example/x', false],
    ['docs/readme.md', 'docs/readme.md', false],
    ['#section', '#section', false],
    ['./a:b', './a:b', false],
    ['file:///etc/passwd', '', false],
    ['javascript:alert(1)', '', false],
    ['data:text/html,x', '', false],
  ])('%s keeps %j and opens outside: %s', (url, kept, outside) => {
    expect(safeLinkTarget(url)).toBe(kept);
    expect(opensOutside(kept)).toBe(outside);
  });
});

describe('select fix-up keys', () => {
  const key = (k: string, mods: Partial<KeyboardEvent> = {}) => ({
    key: k,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    ...mods,
  });
  it.each([
    [key('a'), true],
    [key('Z'), true],
    [key('中'), true],
    [key('Backspace'), true],
    [key('Delete'), true],
    [key(' '), false],
    [key('ArrowDown'), false],
    [key('Enter'), false],
    [key('v', { ctrlKey: true }), false],
    [key('c', { metaKey: true }), false],
    [key('x', { altKey: true }), false],
  ])('%j swallowed: %s', (event, swallowed) => {
    expect(swallowsKey(event)).toBe(swallowed);
  });
});

describe('refreshAction', () => {
  afterEach(() => {
    vi.useRealTimers();
  });

  it('stays busy for at least 500 ms and ignores presses meanwhile', async () => {
    vi.useFakeTimers();
    const busy: boolean[] = [];
    const fetch = vi.fn(
      () => new Promise((resolve) => setTimeout(() => resolve({ error: null }), 50)),
    );
    const failures: unknown[] = [];
    const action = refreshAction(
      fetch,
      (b) => busy.push(b),
      (e) => failures.push(e),
    );

    const first = action.refresh();
    await vi.advanceTimersByTimeAsync(50);
    expect(action.busy).toBe(true);
    await action.refresh(); // pressed again while busy
    expect(fetch).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(MIN_BUSY_MS - 51);
    expect(action.busy).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    await first;
    expect(action.busy).toBe(false);
    expect(busy).toEqual([true, false]);
    expect(failures).toEqual([]);
  });

  it('reports a failed fetch, thrown or returned, and does not wait longer than needed', async () => {
    vi.useFakeTimers();
    const failures: unknown[] = [];
    const slow = refreshAction(
      () => new Promise((_, reject) => setTimeout(() => reject(new Error('offline')), 800)),
      () => undefined,
      (e) => failures.push(e),
    );
    const run = slow.refresh();
    await vi.advanceTimersByTimeAsync(800);
    await run;
    expect(slow.busy).toBe(false);

    const returned = refreshAction(
      async () => ({ error: { message: 'denied' } }),
      () => undefined,
      (e) => failures.push(e),
    );
    const second = returned.refresh();
    await vi.advanceTimersByTimeAsync(MIN_BUSY_MS);
    await second;
    expect(failures).toEqual([new Error('offline'), { message: 'denied' }]);
  });
});
