// The viewer tabs of the job detail view: an ordered list of at most six open files plus the key
// of the selected tab. Pure rules; the view keeps the state.
import type { ArchiveEntry } from './archive/archiveTypes';

export interface ViewerTab {
  /** `view-<artifact id>`, `browse-<artifact id>` or `entry-<artifact id>-<entry index>`. */
  key: string;
  artifactId: string;
  entry?: ArchiveEntry;
  entryIndex?: number;
}

export const MAX_VIEWER_TABS = 6;
export const FILE_TAB_PREFIX = 'file:';

export interface ViewerTabsState {
  tabs: ViewerTab[];
  /** `result`, `timeline`, `instructions`, `file:<tab key>`, or null for "the default tab". */
  selected: string | null;
}

export const emptyViewerTabs: ViewerTabsState = { tabs: [], selected: null };

export function fileTabKey(tab: Pick<ViewerTab, 'key'>): string {
  return `${FILE_TAB_PREFIX}${tab.key}`;
}

export function viewTab(artifactId: string): ViewerTab {
  return { key: `view-${artifactId}`, artifactId };
}

export function browseTab(artifactId: string): ViewerTab {
  return { key: `browse-${artifactId}`, artifactId };
}

export function entryTab(artifactId: string, entry: ArchiveEntry, entryIndex: number): ViewerTab {
  return { key: `entry-${artifactId}-${entryIndex}`, artifactId, entry, entryIndex };
}

/** Opens (or re-selects) a tab. A new tab goes last; beyond six the oldest ones fall away. */
export function openViewerTab(state: ViewerTabsState, tab: ViewerTab): ViewerTabsState {
  const isOpen = state.tabs.some((open) => open.key === tab.key);
  const tabs = isOpen ? state.tabs : [...state.tabs, tab].slice(-MAX_VIEWER_TABS);
  return { tabs, selected: fileTabKey(tab) };
}

/** Closes a tab; when it was selected the view falls back to its default tab. */
export function closeViewerTab(state: ViewerTabsState, key: string): ViewerTabsState {
  const tabs = state.tabs.filter((open) => open.key !== key);
  const selected = state.selected === `${FILE_TAB_PREFIX}${key}` ? null : state.selected;
  return { tabs, selected };
}

export function selectTab(state: ViewerTabsState, selected: string | null): ViewerTabsState {
  return { ...state, selected };
}

/** Tabs whose artifact belongs to the job on screen; the others keep their place but stay hidden. */
export function visibleViewerTabs(
  tabs: ViewerTab[],
  artifactIds: ReadonlySet<string>,
): ViewerTab[] {
  return tabs.filter((tab) => artifactIds.has(tab.artifactId));
}
