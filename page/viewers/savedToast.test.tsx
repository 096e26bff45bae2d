// The toast after downloading a job file: what it says, its "Show in folder" link (inside the
// shell only), and no toast at all when the user cancels the save dialog.
import { MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { act, fireEvent, render, renderHook, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { JobArtifact } from '../data/rows';
import { fakeShell, type FakeShell } from './testing/fakeShell';

vi.mock('./artifactBytes', () => ({
  downloadStoredFile: async () => new Blob([new Uint8Array([1, 2, 3])]),
}));

const artifact = { name: 'report.md', storage_path: 'u1/j1/output/report.md' } as JobArtifact;

/** Loads the download flow and the toasts afresh, inside the shell or in a browser. */
async function loadDownloads(shell: FakeShell | null) {
  vi.resetModules();
  if (shell) window.__CORVANE__ = shell.bridge;
  else delete window.__CORVANE__;
  const { initLocalisation, changeLanguage } = await import('../i18n/i18n');
  initLocalisation();
  await changeLanguage('en');
  const { Notifications } = await import('@mantine/notifications');
  const { useDownloadArtifact } = await import('./downloadArtifact');
  render(
    <MantineProvider>
      <Notifications />
    </MantineProvider>,
  );
  const queryClient = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => (
    <QueryClientProvider client={queryClient}>{children}</QueryClientProvider>
  );
  const { result } = renderHook(() => useDownloadArtifact(), { wrapper });
  return async () => {
    await act(async () => {
      await result.current.mutateAsync(artifact);
    });
  };
}

afterEach(async () => {
  // The kit keeps its toasts in a store of its own, which outlives each test's render.
  const { notifications } = await import('@mantine/notifications');
  act(() => notifications.clean());
  delete window.__CORVANE__;
  localStorage.clear();
});

describe('the saved-file toast', () => {
  it('in the shell, names the saved path and offers "Show in folder" as a link', async () => {
    const shell = fakeShell();
    const download = await loadDownloads(shell);
    await download();
    const toast = await screen.findByText('Saved to /home/user/Downloads/report.md');
    const link = screen.getByRole('button', { name: 'Show in folder' });
    expect(link.classList.contains('mantine-Anchor-root')).toBe(true);
    expect(toast.closest('.ys-toast--success')).not.toBeNull();

    fireEvent.click(link);
    expect(shell.calls.at(-1)).toMatchObject({
      cmd: 'opener:reveal_item_in_dir',
      args: { path: '/home/user/Downloads/report.md' },
    });
  });

  it('shows nothing when the save dialog is cancelled', async () => {
    const shell = fakeShell();
    shell.dialogAnswer = null;
    localStorage.setItem('corvane-download-ask', 'true');
    const download = await loadDownloads(shell);
    await download();
    expect(shell.calls.some((call) => call.cmd === 'dialog:save')).toBe(true);
    expect(document.querySelector('.ys-toast')).toBeNull();
  });

  it('in a browser, has no action: the browser shows its own download', async () => {
    const createObjectURL = vi.fn(() => 'blob:report');
    Object.assign(URL, { createObjectURL, revokeObjectURL: vi.fn() });
    const download = await loadDownloads(null);
    await download();
    await screen.findByText('Saved to report.md');
    expect(screen.queryByRole('button', { name: 'Show in folder' })).toBeNull();
  });
});
