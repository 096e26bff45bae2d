import { MantineProvider } from '@mantine/core';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { fakeWindowShell, type FakeWindowShell } from '../../testing/fakeWindowShell';

// The caption controls read the shell's presence when their modules load: each case loads them
// afresh with or without the shell.
async function loadWith(shell: FakeWindowShell | null) {
  vi.resetModules();
  if (shell) window.__CORVANE__ = shell.bridge;
  else delete window.__CORVANE__;
  return {
    caption: await import('./CaptionControls'),
    i18n: await import('../../i18n/i18n'),
  };
}

const flush = () => act(async () => new Promise((r) => setTimeout(r, 0)));

beforeAll(() => {
  initLocalisation();
});

afterEach(() => {
  delete window.__CORVANE__;
  vi.useRealTimers();
});

describe('caption controls', () => {
  it('exist only in the shell and follow maximising done by the window system', async () => {
    const browser = await loadWith(null);
    browser.i18n.initLocalisation();
    const outside = render(
      <MantineProvider>
        <browser.caption.CaptionControls />
      </MantineProvider>,
    );
    expect(outside.container.querySelector('.ys-caption, button')).toBeNull();
    outside.unmount();

    const shell = fakeWindowShell();
    const inside = await loadWith(shell);
    inside.i18n.initLocalisation();
    await inside.i18n.changeLanguage('en');
    render(
      <MantineProvider>
        <inside.caption.CaptionControls />
      </MantineProvider>,
    );
    // The window operations load on first use.
    await act(() =>
      vi.waitFor(() => expect(shell.calls.map((c) => c.cmd)).toContain('window:is_maximized')),
    );
    expect(screen.getByRole('group', { name: 'Window controls' })).toBeInTheDocument();
    const maximize = document.getElementById('window-maximize-btn')!;
    expect(maximize.getAttribute('aria-label')).toBe('Maximize');

    act(() => shell.resizeBySystem(true));
    await flush();
    expect(maximize.getAttribute('aria-label')).toBe('Restore');
    expect(maximize.getAttribute('title')).toBe('Restore');

    fireEvent.click(maximize);
    await flush();
    act(() => shell.resizeBySystem(false));
    await flush();
    expect(maximize.getAttribute('aria-label')).toBe('Maximize');

    fireEvent.click(document.getElementById('window-minimize-btn')!);
    fireEvent.click(document.getElementById('window-close-btn')!);
    await flush();
    const commands = shell.calls.map((c) => c.cmd);
    expect(commands).toContain('window:toggle_maximize');
    expect(commands).toContain('window:minimize');
    expect(commands).toContain('window:close');
    await changeLanguage('zh-CN');
  });
});
