import { MantineProvider } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { act, fireEvent, render, screen } from '@testing-library/react';
import { createStore } from 'jotai';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import { CHECK_INTERVAL_MS, FIRST_CHECK_DELAY_MS, startUpdateNotifier } from './notifier';
import { atomUpdateStore, updateStateAtom } from './state';
import { showUpdateToast } from './UpdateToast';
import type { UpdateToastCase } from './toastRules';

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});
afterEach(() => vi.useRealTimers());

const info = (version: string) => ({ version, currentVersion: '0.2.2', notes: null, date: null });

function start(shownKeys = new Set<string>()) {
  const atoms = createStore();
  const store = atomUpdateStore(atoms);
  const controller = {
    check: vi.fn(async () => undefined),
    refreshStatus: vi.fn(async () => null),
    installApp: vi.fn(async () => undefined),
  };
  const raised: UpdateToastCase[] = [];
  const stop = startUpdateNotifier({
    controller,
    read: store.get,
    subscribe: (listener) => atoms.sub(updateStateAtom, listener),
    raise: (toast) => raised.push(toast),
    shownKeys,
  });
  return { store, controller, raised, stop };
}

describe('the update notifier', () => {
  it('reads the status at once, checks after 8 s and then every 6 h until removed', async () => {
    vi.useFakeTimers();
    const { controller, stop } = start();
    expect(controller.refreshStatus).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(FIRST_CHECK_DELAY_MS - 1);
    expect(controller.check).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(controller.check).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS);
    expect(controller.check).toHaveBeenCalledTimes(2);
    stop();
    await vi.advanceTimersByTimeAsync(CHECK_INTERVAL_MS * 3);
    expect(controller.check).toHaveBeenCalledTimes(2);
  });

  it('raises only the first matching toast, each key once per page load', () => {
    const shownKeys = new Set<string>();
    const { store, raised, stop } = start(shownKeys);
    store.patch({
      app: { phase: 'available', info: info('0.3.0') },
      web: { phase: 'ready', version: '0.3.1' },
    });
    expect(raised.map((t) => t.key)).toEqual(['app-0.3.0']);
    // Progress and repeated checks change nothing the toasts depend on.
    store.patch({ app: { phase: 'idle' } });
    store.patch({ app: { phase: 'available', info: info('0.3.0') } });
    store.patch({ app: { phase: 'downloading', info: info('0.3.0'), progress: null } });
    expect(raised.map((t) => t.key)).toEqual(['app-0.3.0', 'web-0.3.1']);
    store.patch({ app: { phase: 'installed', info: info('0.3.0') } });
    store.patch({ lastChecked: 1 });
    expect(raised.map((t) => [t.kind, t.key])).toEqual([
      ['appAvailable', 'app-0.3.0'],
      ['webReady', 'web-0.3.1'],
      ['appInstalled', 'app-installed-0.3.0'],
    ]);
    stop();

    // A second notifier in the same page load remembers; a reload (a fresh set) does not.
    const again = start(shownKeys);
    again.store.patch({ web: { phase: 'ready', version: '0.3.1' } });
    expect(again.raised).toEqual([]);
    const reloaded = start(new Set());
    reloaded.store.patch({ web: { phase: 'ready', version: '0.3.1' } });
    expect(reloaded.raised.map((t) => t.key)).toEqual(['web-0.3.1']);
  });
});

describe('an update toast', () => {
  it('stays open and runs its link-style action', async () => {
    vi.useFakeTimers();
    render(
      <MantineProvider>
        <Notifications />
      </MantineProvider>,
    );
    const applyWeb = vi.fn();
    act(() =>
      showUpdateToast(
        { kind: 'webReady', key: 'web-0.3.0', version: '0.3.0' },
        { installApp: vi.fn(), restart: vi.fn(), applyWeb },
      ),
    );
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(screen.getByText('UI update ready')).toBeInTheDocument();
    expect(
      screen.getByText('UI 0.3.0 is downloaded. Reload to use it (unsaved input is lost).'),
    ).toBeInTheDocument();
    const action = screen.getByRole('button', { name: 'Reload' });
    expect(action).toHaveClass('mantine-Anchor-root');
    fireEvent.click(action);
    expect(applyWeb).toHaveBeenCalledTimes(1);
  });
});
