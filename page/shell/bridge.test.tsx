import { MantineProvider } from '@mantine/core';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import type { ShellBridge, ShellChannel } from './bridge';

// A stand-in for the object the shell injects; records calls and lets tests push resize
// messages and flip the window's maximised state.
function fakeShell() {
  const calls: { cmd: string; args: unknown }[] = [];
  const channels: ShellChannel<unknown>[] = [];
  let maximized = false;
  let nextId = 1;
  class Channel<T> implements ShellChannel<T> {
    readonly id = nextId++;
    constructor(public onmessage: (message: T) => void = () => undefined) {
      channels.push(this as unknown as ShellChannel<unknown>);
    }
    toJSON() {
      return `__CHANNEL__:${this.id}`;
    }
  }
  const bridge: ShellBridge = {
    invoke: async <T,>(cmd: string, args?: unknown) => {
      calls.push({ cmd, args });
      if (cmd === 'window:is_maximized') return maximized as T;
      if (cmd === 'window:toggle_maximize') maximized = !maximized;
      if (cmd === 'event:listen') return 7 as T;
      return null as T;
    },
    Channel: Channel as ShellBridge['Channel'],
  };
  return {
    bridge,
    calls,
    resizeBySystem(value: boolean) {
      maximized = value;
      channels.forEach((c) => c.onmessage({}));
    },
  };
}

async function loadWith(shell: ReturnType<typeof fakeShell> | null) {
  vi.resetModules();
  if (shell) window.__CORVANE__ = shell.bridge;
  else delete window.__CORVANE__;
  return {
    bridge: await import('./bridge'),
    confirmation: await import('./startupConfirmation'),
    caption: await import('../frame/CaptionControls'),
    i18n: await import('../i18n/i18n'),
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

describe('shell detection', () => {
  it('is decided by the injected bridge object', async () => {
    expect((await loadWith(null)).bridge.inShell).toBe(false);
    expect((await loadWith(null)).bridge.windowChrome).toBe('browser');
    const inside = await loadWith(fakeShell());
    expect(inside.bridge.inShell).toBe(true);
    expect(inside.bridge.windowChrome).toBe('frameless');
  });

  it('refuses to invoke outside the shell', async () => {
    const { bridge } = await loadWith(null);
    await expect(bridge.invoke('web_update_status')).rejects.toThrow('not running');
  });
});

describe('start-up confirmation', () => {
  it('calls web_update_confirm once, 1500 ms after start, only in the shell, ignoring failure', async () => {
    vi.useFakeTimers();
    const shell = fakeShell();
    const failing = vi.spyOn(shell.bridge, 'invoke').mockRejectedValue('no bundle');
    const { confirmation } = await loadWith(shell);
    confirmation.scheduleStartupConfirmation(true);
    await vi.advanceTimersByTimeAsync(1499);
    expect(failing).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(failing).toHaveBeenCalledTimes(1);
    expect(failing).toHaveBeenCalledWith('web_update_confirm', undefined, undefined);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(failing).toHaveBeenCalledTimes(1);

    failing.mockClear();
    confirmation.scheduleStartupConfirmation(false);
    await vi.advanceTimersByTimeAsync(5000);
    expect(failing).not.toHaveBeenCalled();
  });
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

    const shell = fakeShell();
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
