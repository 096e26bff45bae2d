import { act, renderHook } from '@testing-library/react';
import { Provider, createStore, useAtomValue } from 'jotai';
import { createElement, type ReactNode } from 'react';
import { afterEach, describe, expect, it } from 'vitest';
import {
  DOWNLOAD_ASK_KEY,
  DOWNLOAD_DIR_KEY,
  currentDownloadPreferences,
  downloadDirAtom,
} from './downloadPrefs';

afterEach(() => localStorage.clear());

describe('download preferences', () => {
  it.each([
    [null, null, { folder: null, ask: false }],
    ['"/data/out"', 'true', { folder: '/data/out', ask: true }],
    ['/data/out', '"yes"', { folder: null, ask: false }],
    ['42', '{', { folder: null, ask: false }],
    ['""', 'null', { folder: null, ask: false }],
  ])('reads dir %s and ask %s as %j', (dir, ask, expected) => {
    if (dir !== null) localStorage.setItem(DOWNLOAD_DIR_KEY, dir);
    if (ask !== null) localStorage.setItem(DOWNLOAD_ASK_KEY, ask);
    expect(currentDownloadPreferences()).toEqual(expected);
  });

  it('follows a change made in another window', () => {
    const store = createStore();
    const wrapper = ({ children }: { children: ReactNode }) =>
      createElement(Provider, { store }, children);
    const { result } = renderHook(() => useAtomValue(downloadDirAtom), { wrapper });
    expect(result.current).toBeNull();
    act(() => {
      localStorage.setItem(DOWNLOAD_DIR_KEY, JSON.stringify('/mnt/share'));
      window.dispatchEvent(
        new StorageEvent('storage', {
          key: DOWNLOAD_DIR_KEY,
          newValue: JSON.stringify('/mnt/share'),
          storageArea: localStorage,
        }),
      );
    });
    expect(result.current).toBe('/mnt/share');
  });
});
