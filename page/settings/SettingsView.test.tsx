import { MantineProvider } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import type { Session } from '@supabase/supabase-js';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { queryKeys } from '../data/keys';
import { sessionAtom } from '../data/session';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import { DownloadsPanel } from './DownloadsPanel';
import { DOWNLOAD_ASK_KEY, DOWNLOAD_DIR_KEY } from '../viewers';
import { SettingsView } from './SettingsView';

// The page counts as running inside the desktop shell in this file: the bridge must be there
// before the bridge module decides, once, at load.
const shell = vi.hoisted(() => {
  const state = {
    answer: null as string | Error | null,
    calls: [] as { cmd: string; args: unknown }[],
  };
  window.__CORVANE__ = {
    invoke: async (cmd: string, args?: object) => {
      state.calls.push({ cmd, args });
      if (cmd === 'path:download_dir') return '/home/ada/Downloads';
      if (cmd === 'dialog:open') {
        if (state.answer instanceof Error) throw state.answer.message;
        return state.answer;
      }
      throw `Command ${cmd} not found`;
    },
    Channel: class {},
  } as never;
  return state;
});

function session(admin: boolean): Session {
  return {
    user: {
      id: 'user-1',
      email: 'ada@example.com',
      app_metadata: admin ? { role: 'admin' } : {},
    },
  } as unknown as Session;
}

function renderView(
  ui: React.ReactNode,
  { admin = false, displayName = null as string | null } = {},
) {
  const store = createStore();
  store.set(sessionAtom, session(admin));
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  queryClient.setQueryData(queryKeys.profile('user-1'), {
    id: 'user-1',
    display_name: displayName,
    locale: 'en',
  });
  const utils = render(
    <Provider store={store}>
      <QueryClientProvider client={queryClient}>
        <MantineProvider>
          <Notifications />
          {ui}
        </MantineProvider>
      </QueryClientProvider>
    </Provider>,
  );
  return { ...utils, queryClient };
}

const byId = (id: string) => document.getElementById(id);

// Whole settings columns render here; on a busy machine the first one alone can take seconds.
vi.setConfig({ testTimeout: 20_000 });

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

beforeEach(() => {
  localStorage.clear();
  shell.answer = null;
  shell.calls = [];
});

describe('the settings column', () => {
  it('shows the invitations panel to administrators only, before the updates slot and About', () => {
    const panels = (admin: boolean) => {
      const { unmount } = renderView(
        <SettingsView
          invitationsPanel={<section id="settings-invitations" />}
          updatesPanel={<section id="settings-updates" />}
        />,
        { admin },
      );
      const ids = [...document.querySelectorAll('.ys-settings > *')].map((el) => el.id);
      unmount();
      return ids;
    };
    expect(panels(true)).toEqual([
      'settings-appearance',
      'settings-downloads',
      'settings-notifications',
      'settings-account',
      'settings-invitations',
      'settings-updates',
      'settings-about',
    ]);
    expect(panels(false)).not.toContain('settings-invitations');
  });

  it('names the page version, the backend host, the protocol and the UI kit in About', () => {
    renderView(<SettingsView />);
    expect(byId('settings-about-version')).toHaveTextContent(/^v0\.2\.1$/);
    expect(byId('settings-about-backend')?.textContent).toMatch(/^[\w.-]+$/);
    expect(byId('settings-about-protocol')).toHaveTextContent('ACP v1');
    expect(byId('settings-about-design')?.textContent).toMatch(/^Mantine \d+\.\d+\.\d+/);
  });
});

describe('the downloads panel', () => {
  it('in a browser holds only the browser note', () => {
    renderView(<DownloadsPanel shell={false} />);
    const panel = byId('settings-downloads')!;
    expect(panel).toHaveTextContent(
      'When running in a browser, the browser decides where downloads go.',
    );
    expect(panel.querySelector('button, input')).toBeNull();
    expect(shell.calls).toEqual([]);
  });

  it('shows the system folder until one is chosen, and returns to it with "Use default"', async () => {
    renderView(<DownloadsPanel />);
    await waitFor(() =>
      expect(byId('settings-download-dir')).toHaveTextContent('/home/ada/Downloads'),
    );
    expect(byId('settings-download-dir')).toHaveAttribute('title', '/home/ada/Downloads');
    expect(byId('settings-download-reset')).toBeNull();

    shell.answer = '/data/results';
    fireEvent.click(byId('settings-download-choose')!);
    await waitFor(() => expect(byId('settings-download-dir')).toHaveTextContent('/data/results'));
    expect(shell.calls.at(-1)).toEqual({
      cmd: 'dialog:open',
      args: expect.objectContaining({ directory: true, defaultPath: '/home/ada/Downloads' }),
    });
    expect(localStorage.getItem(DOWNLOAD_DIR_KEY)).toBe('"/data/results"');

    // The next dialog starts at the chosen folder; cancelling it changes nothing.
    shell.answer = null;
    fireEvent.click(byId('settings-download-choose')!);
    await waitFor(() =>
      expect(shell.calls.at(-1)?.args).toMatchObject({ defaultPath: '/data/results' }),
    );
    expect(byId('settings-download-dir')).toHaveTextContent('/data/results');

    fireEvent.click(byId('settings-download-reset')!);
    expect(byId('settings-download-dir')).toHaveTextContent('/home/ada/Downloads');
    expect(byId('settings-download-reset')).toBeNull();
    expect(localStorage.getItem(DOWNLOAD_DIR_KEY)).toBe('null');
  });

  it('reports a failing folder dialog and keeps the folder', async () => {
    localStorage.setItem(DOWNLOAD_DIR_KEY, '"/data/kept"');
    renderView(<DownloadsPanel />);
    shell.answer = new Error('dialog unavailable');
    fireEvent.click(byId('settings-download-choose')!);
    expect(await screen.findByText('dialog unavailable')).toBeInTheDocument();
    expect(screen.getByText('Something went wrong')).toBeInTheDocument();
    expect(byId('settings-download-dir')).toHaveTextContent('/data/kept');
    expect(localStorage.getItem(DOWNLOAD_DIR_KEY)).toBe('"/data/kept"');
  });

  it('reads a stored folder that is not JSON as none, and binds the ask switch', async () => {
    localStorage.setItem(DOWNLOAD_DIR_KEY, '/not/json');
    localStorage.setItem(DOWNLOAD_ASK_KEY, 'true');
    renderView(<DownloadsPanel />);
    await waitFor(() =>
      expect(byId('settings-download-dir')).toHaveTextContent('/home/ada/Downloads'),
    );
    expect(byId('settings-download-reset')).toBeNull();
    const ask = byId('settings-download-ask') as HTMLInputElement;
    expect(ask.checked).toBe(true);
    fireEvent.click(ask);
    expect(localStorage.getItem(DOWNLOAD_ASK_KEY)).toBe('false');
  });
});

describe('the account form', () => {
  it('shows the e-mail address and follows the stored display name', async () => {
    const { queryClient } = renderView(<SettingsView />, { displayName: 'Ada' });
    expect(byId('settings-email')).toHaveTextContent('ada@example.com');
    const input = byId('settings-display-name-input') as HTMLInputElement;
    expect(input.value).toBe('Ada');

    fireEvent.change(input, { target: { value: 'typed' } });
    act(() => {
      queryClient.setQueryData(queryKeys.profile('user-1'), {
        id: 'user-1',
        display_name: 'Ada L.',
        locale: 'en',
      });
    });
    await waitFor(() => expect(input.value).toBe('Ada L.'));
  });

  it('cannot save a name of blanks', () => {
    renderView(<SettingsView />);
    const save = screen.getByRole('button', { name: 'Save' });
    const input = byId('settings-display-name-input')!;
    expect(save).toBeDisabled();
    fireEvent.change(input, { target: { value: '   ' } });
    expect(save).toBeDisabled();
    fireEvent.change(input, { target: { value: ' Ada ' } });
    expect(save).toBeEnabled();
  });
});
