import { MantineProvider } from '@mantine/core';
import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import type { UpdateController } from './controller';
import { WEBSITE_HOST } from './endpoints';
import { INITIAL_UPDATE_STATE, updateStateAtom, type UpdateState } from './state';
import { builtInStatus, fakeUpdateShell } from './testing/fakeUpdateShell';
import { UpdatesSection } from './UpdatesSection';

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});
afterEach(() => delete window.__CORVANE__);

const info = { version: '0.3.0', currentVersion: '0.2.2', notes: null, date: null };

function show(fields: Partial<UpdateState>, shell = true) {
  const store = createStore();
  store.set(updateStateAtom, { ...INITIAL_UPDATE_STATE, ...fields });
  const controller = {
    check: vi.fn(async () => undefined),
    refreshStatus: vi.fn(async () => null),
    installApp: vi.fn(async () => undefined),
  } satisfies UpdateController;
  const reload = vi.fn();
  const restart = vi.fn();
  render(
    <MantineProvider>
      <Provider store={store}>
        <UpdatesSection shell={shell} controller={controller} reload={reload} restart={restart} />
      </Provider>
    </MantineProvider>,
  );
  return { controller, reload, restart, card: document.getElementById('settings-updates')! };
}

const cell = (id: string) => document.getElementById(id)!.textContent;

describe('UpdatesSection', () => {
  it('outside the shell shows only its title and the browser note', () => {
    const { card, controller } = show({}, false);
    expect(card).toHaveTextContent(
      'Version & updatesIn a browser the UI updates with the website; nothing to update here.',
    );
    expect(document.getElementById('settings-check-updates')).toBeNull();
    expect(controller.refreshStatus).not.toHaveBeenCalled();
  });

  it('reads the status once when shown and dashes the versions until it is known', () => {
    const { controller } = show({});
    expect(controller.refreshStatus).toHaveBeenCalledTimes(1);
    expect(cell('settings-app-version')).toBe('—');
    expect(cell('settings-web-version')).toBe('—');
    expect(cell('settings-last-checked')).toBe('Not yet');
    expect(screen.queryByText('You are up to date.')).toBeNull();
  });

  it('on the built-in page after a quiet check says it is up to date, without a reset', () => {
    const { controller } = show({ status: builtInStatus(), lastChecked: Date.now() - 5_000 });
    expect(cell('settings-app-version')).toBe('v0.2.2');
    expect(cell('settings-web-version')).toBe('v0.2.1 · built in');
    expect(cell('settings-last-checked')).toMatch(/seconds? ago|now/);
    expect(screen.getByText('You are up to date.')).toHaveClass('ys-weak');
    expect(document.getElementById('settings-reset-web')).toBeNull();
    fireEvent.click(document.getElementById('settings-check-updates')!);
    expect(controller.check).toHaveBeenCalledTimes(1);
  });

  it('with a bundle active offers the way back, which resets and reloads', async () => {
    const shell = fakeUpdateShell();
    const { reload } = show({
      status: builtInStatus({ webVersion: '0.3.0', fromUpdate: true }),
      lastChecked: Date.now(),
    });
    expect(cell('settings-web-version')).toBe('v0.3.0 · hot update');
    fireEvent.click(screen.getByRole('button', { name: 'Back to the built-in UI' }));
    await waitFor(() => expect(reload).toHaveBeenCalledTimes(1));
    expect(shell.called('web_update_reset')).toHaveLength(1);
  });

  it('shows both failures in one warning bar, in plain words first, and no up-to-date line', () => {
    show({
      status: builtInStatus(),
      lastChecked: Date.now(),
      error: 'invalid update URL: x; update check failed (500)',
      errorKind: 'other',
    });
    const bars = screen.getAllByRole('alert');
    expect(bars).toHaveLength(1);
    const [plain, details] = [...bars[0]!.querySelectorAll('p')].map((p) => p.textContent);
    expect(plain).toBe(
      'Checking or downloading updates failed: The request could not be completed. Try again, or pass the details on to support.',
    );
    expect(details).toBe('invalid update URL: x; update check failed (500)');
    expect(screen.queryByText('You are up to date.')).toBeNull();
  });

  it('tells an unreachable update server in the language of the page', async () => {
    await changeLanguage('zh-CN');
    try {
      show({ status: builtInStatus(), lastChecked: Date.now(), error: 'Load failed' });
      const bar = screen.getByRole('alert');
      expect(bar.querySelector('p')).toHaveTextContent(
        '检查或下载更新失败：无法连接服务器。请检查网络连接后重试。',
      );
      expect(bar.querySelector('.ys-error-details')).toHaveTextContent(/^Load failed$/);
    } finally {
      await changeLanguage('en');
    }
  });

  it('in the portable edition names the website and points to a new portable build', () => {
    show({
      status: builtInStatus({ portable: true }),
      lastChecked: Date.now(),
      needsAppFor: '0.4.0',
    });
    expect(document.getElementById('updates-portable')).toHaveTextContent(
      `download new versions from the website (${WEBSITE_HOST}).`,
    );
    expect(
      screen.getByText(
        'UI 0.4.0 needs a newer app. Download the new portable version from the website.',
      ),
    ).toBeInTheDocument();
    expect(screen.queryByText('You are up to date.')).toBeNull();
  });

  it('in development disables the check and says why', () => {
    show({ status: builtInStatus({ dev: true }) });
    expect(document.getElementById('settings-check-updates')).toBeDisabled();
    expect(
      screen.getByText('In development the dev server provides the UI; updates are not checked.'),
    ).toBeInTheDocument();
  });

  it('shows a staged bundle ready and applies it with a reload', async () => {
    const shell = fakeUpdateShell();
    const { reload } = show({
      status: builtInStatus({ staged: '0.3.0' }),
      web: { phase: 'ready', version: '0.3.0' },
    });
    expect(document.getElementById('settings-web-update')).toHaveClass('ys-update');
    expect(document.getElementById('settings-web-update')).toHaveTextContent(
      'UI 0.3.0 is downloaded. Reload to use it (unsaved input is lost).',
    );
    fireEvent.click(document.getElementById('settings-apply-web')!);
    await waitFor(() => expect(reload).toHaveBeenCalledTimes(1));
    expect(shell.called('web_update_apply')).toHaveLength(1);
  });

  it('does not reload when the shell refuses to apply', async () => {
    const shell = fakeUpdateShell();
    shell.answers.set('web_update_apply', () => {
      throw 'no update is staged';
    });
    const { reload } = show({ status: builtInStatus(), web: { phase: 'ready', version: '0.3.0' } });
    fireEvent.click(document.getElementById('settings-apply-web')!);
    await waitFor(() => expect(shell.called('web_update_apply')).toHaveLength(1));
    expect(reload).not.toHaveBeenCalled();
  });

  it.each([
    ['Faster start-up', 'Faster start-up'],
    [null, 'This version updates the app itself and needs a restart.'],
  ])('offers an application update (notes %j)', (notes, shown) => {
    const { controller } = show({
      status: builtInStatus(),
      app: { phase: 'available', info: { ...info, notes } },
      needsAppFor: '0.4.0',
    });
    const block = document.getElementById('settings-app-update')!;
    expect(block).toHaveClass('ys-update');
    expect(block).toHaveTextContent(`Version 0.3.0 is available${shown}Download and install`);
    // A bundle needing a newer app says nothing while the app update is offered.
    expect(screen.queryByText(/needs a newer app/)).toBeNull();
    fireEvent.click(document.getElementById('settings-install-app')!);
    expect(controller.installApp).toHaveBeenCalledTimes(1);
  });

  it.each([
    [null, 0, ''],
    [{ downloaded: 1_048_576, total: 2_097_152 }, 50, '1.0 MB / 2.0 MB'],
    [{ downloaded: 3_000, total: null }, 0, '2.9 KB'],
    [{ downloaded: 5_000, total: 4_000 }, 100, '4.9 KB / 3.9 KB'],
  ])('draws download progress %j as %d%% with caption %j', (progress, percent, caption) => {
    show({
      status: builtInStatus(),
      app: { phase: 'downloading', info, progress },
      web: { phase: 'downloading', version: '0.3.1', progress },
    });
    for (const [which, label] of [
      ['app', 'Downloading 0.3.0…'],
      ['web', 'Downloading UI update 0.3.1…'],
    ] as const) {
      const bar = document.querySelector(`[data-download="${which}"]`)!;
      expect(bar).toHaveTextContent(label);
      expect(bar.querySelector('[role="progressbar"]')).toHaveAttribute(
        'aria-valuenow',
        String(percent),
      );
      expect(bar.querySelector('.ys-update-progress-caption')!.textContent).toBe(caption);
    }
  });

  it('after an installed app update offers the restart', () => {
    const { restart } = show({ status: builtInStatus(), app: { phase: 'installed', info } });
    expect(
      screen.getByText('0.3.0 is installed and takes effect after a restart.'),
    ).toBeInTheDocument();
    fireEvent.click(document.getElementById('settings-restart-app')!);
    expect(restart).toHaveBeenCalledTimes(1);
  });
});
