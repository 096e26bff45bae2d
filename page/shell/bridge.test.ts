import { afterEach, describe, expect, it, vi } from 'vitest';
import { fakeWindowShell, type FakeWindowShell } from '../testing/fakeWindowShell';

async function loadWith(shell: FakeWindowShell | null) {
  vi.resetModules();
  if (shell) window.__CORVANE__ = shell.bridge;
  else delete window.__CORVANE__;
  return {
    bridge: await import('./bridge'),
    commands: await import('./commands'),
    confirmation: await import('./startupConfirmation'),
  };
}

afterEach(() => {
  delete window.__CORVANE__;
  vi.useRealTimers();
});

describe('shell detection', () => {
  it('is decided by the injected bridge object', async () => {
    expect((await loadWith(null)).bridge.inShell).toBe(false);
    expect((await loadWith(null)).bridge.windowChrome).toBe('browser');
    const inside = await loadWith(fakeWindowShell());
    expect(inside.bridge.inShell).toBe(true);
    expect(inside.bridge.windowChrome).toBe('frameless');
  });

  it('refuses to invoke outside the shell', async () => {
    const { commands } = await loadWith(null);
    await expect(commands.invoke('web_update_status')).rejects.toThrow('not running');
  });
});

describe('start-up confirmation', () => {
  it('calls web_update_confirm once, 1500 ms after start, only in the shell, ignoring failure', async () => {
    vi.useFakeTimers();
    const shell = fakeWindowShell();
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
