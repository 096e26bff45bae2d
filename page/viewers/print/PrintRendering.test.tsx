import { MantineProvider } from '@mantine/core';
import { Notifications } from '@mantine/notifications';
import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { DocumentViewer } from '../DocumentViewer';

const report = new TextEncoder().encode('# Quarterly report\n\nAll green.');

function renderViewer() {
  return render(
    <MantineProvider>
      <Notifications />
      <div id="app-root">
        <DocumentViewer bytes={report} elementId="viewer-9" name="report.md" />
      </div>
    </MantineProvider>,
  );
}

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

afterEach(() => vi.restoreAllMocks());

describe('print rendering', () => {
  it('exists directly under the body while printing and goes at after-print', async () => {
    let seenWhilePrinting: Element | null = null;
    const print = vi.spyOn(window, 'print').mockImplementation(() => {
      seenWhilePrinting = document.getElementById('ys-print-root');
    });
    renderViewer();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Export PDF' })));
    await waitFor(() => expect(print).toHaveBeenCalledTimes(1));
    const root = seenWhilePrinting as Element | null;
    expect(root?.parentElement).toBe(document.body);
    expect(root?.className).toBe('ys-print-doc');
    expect(root?.querySelector('h1')?.textContent).toBe('Quarterly report');
    expect(document.getElementById('app-root')?.contains(root)).toBe(false);
    expect(document.getElementById('ys-print-root')).not.toBeNull();
    await act(async () => void window.dispatchEvent(new Event('afterprint')));
    expect(document.getElementById('ys-print-root')).toBeNull();
  });

  it('shows the error and removes the rendering at once when printing fails', async () => {
    vi.spyOn(window, 'print').mockImplementation(() => {
      throw new Error('printing is not available');
    });
    renderViewer();
    await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Export PDF' })));
    const toast = await waitFor(() => {
      const found = document.querySelector('.ys-toast--error');
      expect(found).not.toBeNull();
      return found as Element;
    });
    expect(toast.textContent).toContain('Something went wrong');
    expect(toast.textContent).toContain('printing is not available');
    expect(document.getElementById('ys-print-root')).toBeNull();
  });
});
