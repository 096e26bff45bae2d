import { MantineProvider } from '@mantine/core';
import { act, fireEvent, render } from '@testing-library/react';
import { Provider as StoreProvider, createStore } from 'jotai';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router-dom';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { MENU_PINNED_KEY } from './menuPinned';
import { SideMenu } from './SideMenu';

beforeAll(() => {
  initLocalisation();
});

const kit = (children: ReactNode) => <MantineProvider>{children}</MantineProvider>;

describe('side menu', () => {
  afterEach(() => {
    vi.useRealTimers();
    localStorage.clear();
  });

  const renderMenu = (path = '/jobs/42') => {
    const store = createStore();
    return render(
      <StoreProvider store={store}>
        {kit(
          <MemoryRouter initialEntries={[path]}>
            <SideMenu />
          </MemoryRouter>,
        )}
      </StoreProvider>,
    );
  };

  it('expands on hover, survives a quick leave and re-entry, collapses 150 ms after leaving', () => {
    vi.useFakeTimers();
    renderMenu();
    const menu = document.getElementById('side-menu')!;
    expect(menu.dataset.expanded).toBe('false');
    fireEvent.pointerEnter(menu);
    expect(menu.dataset.expanded).toBe('true');
    fireEvent.pointerLeave(menu);
    act(() => vi.advanceTimersByTime(100));
    fireEvent.pointerEnter(menu);
    act(() => vi.advanceTimersByTime(200));
    expect(menu.dataset.expanded).toBe('true');
    fireEvent.pointerLeave(menu);
    act(() => vi.advanceTimersByTime(149));
    expect(menu.dataset.expanded).toBe('true');
    act(() => vi.advanceTimersByTime(1));
    expect(menu.dataset.expanded).toBe('false');
  });

  it('marks the active item and keeps a pinned menu expanded, stored as JSON', async () => {
    await changeLanguage('en');
    renderMenu('/jobs/42');
    expect(document.getElementById('menu-jobs')?.getAttribute('aria-current')).toBe('page');
    expect(document.getElementById('menu-newJob')?.getAttribute('aria-current')).toBeNull();
    const pin = document.getElementById('menu-pin-toggle')!;
    expect(pin.textContent).toBe('Pin navigation');
    fireEvent.click(pin);
    expect(localStorage.getItem(MENU_PINNED_KEY)).toBe('true');
    expect(pin.textContent).toBe('Unpin navigation');
    const menu = document.getElementById('side-menu')!;
    fireEvent.pointerLeave(menu);
    await act(async () => {
      await new Promise((r) => setTimeout(r, 200));
    });
    expect(menu.dataset.expanded).toBe('true');
  });
});
