import { describe, expect, it } from 'vitest';
import {
  browseTab,
  closeViewerTab,
  emptyViewerTabs,
  entryTab,
  openViewerTab,
  selectTab,
  viewTab,
  visibleViewerTabs,
} from './viewerTabState';

const keys = (state: { tabs: { key: string }[] }) => state.tabs.map((tab) => tab.key);

describe('viewer tabs', () => {
  it('keeps at most six tabs, dropping the oldest, and selects the opened tab', () => {
    let state = emptyViewerTabs;
    for (let i = 1; i <= 7; i += 1) state = openViewerTab(state, viewTab(`a${i}`));
    expect(keys(state)).toEqual(['view-a2', 'view-a3', 'view-a4', 'view-a5', 'view-a6', 'view-a7']);
    expect(state.selected).toBe('file:view-a7');
  });

  it('selects an already open tab without reordering or adding it', () => {
    let state = openViewerTab(emptyViewerTabs, viewTab('a'));
    state = openViewerTab(state, browseTab('b'));
    state = openViewerTab(state, viewTab('a'));
    expect(keys(state)).toEqual(['view-a', 'browse-b']);
    expect(state.selected).toBe('file:view-a');
  });

  it('falls back to the default tab only when the selected tab closes', () => {
    let state = openViewerTab(emptyViewerTabs, viewTab('a'));
    state = openViewerTab(state, entryTab('z', { path: 'dir/m.step', size: 10 }, 3));
    expect(state.selected).toBe('file:entry-z-3');

    const otherClosed = closeViewerTab(state, 'view-a');
    expect(keys(otherClosed)).toEqual(['entry-z-3']);
    expect(otherClosed.selected).toBe('file:entry-z-3');

    const selectedClosed = closeViewerTab(state, 'entry-z-3');
    expect(selectedClosed.selected).toBeNull();

    const onTimeline = closeViewerTab(selectTab(state, 'timeline'), 'entry-z-3');
    expect(onTimeline.selected).toBe('timeline');
  });

  it('hides tabs of another job while they keep their place among the six', () => {
    let state = emptyViewerTabs;
    for (const id of ['old1', 'old2', 'old3', 'old4', 'old5', 'old6']) {
      state = openViewerTab(state, viewTab(id));
    }
    state = openViewerTab(state, viewTab('new1'));
    expect(visibleViewerTabs(state.tabs, new Set(['new1'])).map((tab) => tab.key)).toEqual([
      'view-new1',
    ]);
    expect(state.tabs).toHaveLength(6);
  });
});
