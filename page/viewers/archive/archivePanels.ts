// Where the archive browser plugs into the viewer tabs: the browse panel of a `browse-` tab and
// the viewer of one archive entry in an `entry-` tab. Both load on first use; a failed load
// fails inside the viewer's guard, whose Retry imports the module afresh.
import type { ComponentType, LazyExoticComponent } from 'react';
import { retryableLazy } from '../retryableLazy';
import type { ArchiveBrowserProps, ArchiveEntryViewerProps } from './archivePanelProps';

type Loader<P> = (() => Promise<{ default: ComponentType<P> }>) | null;

export const ARCHIVE_PANEL_LOADERS: {
  browser: Loader<ArchiveBrowserProps>;
  entryViewer: Loader<ArchiveEntryViewerProps>;
} = {
  browser: () => import('./ArchiveBrowser'),
  entryViewer: () => import('./ArchiveEntryViewer'),
};

const unavailable = () => Promise.reject(new Error('the archive browser is not available'));

const browser = retryableLazy<ArchiveBrowserProps>(() =>
  (ARCHIVE_PANEL_LOADERS.browser ?? unavailable)(),
);
const entryViewer = retryableLazy<ArchiveEntryViewerProps>(() =>
  (ARCHIVE_PANEL_LOADERS.entryViewer ?? unavailable)(),
);

/** The browse panel for the guard's current attempt. */
export function lazyArchiveBrowser(
  attempt: number,
): LazyExoticComponent<ComponentType<ArchiveBrowserProps>> {
  return browser.get(attempt);
}

/** The entry viewer for the guard's current attempt. */
export function lazyArchiveEntryViewer(
  attempt: number,
): LazyExoticComponent<ComponentType<ArchiveEntryViewerProps>> {
  return entryViewer.get(attempt);
}
