// Where the archive browser plugs into the viewer tabs: the browse panel of a `browse-` tab and
// the viewer of one archive entry in an `entry-` tab. Both load on first use; a missing one
// fails inside the viewer's guard.
import { lazy, type ComponentType } from 'react';
import type { JobArtifact } from '../../data/rows';
import type { ArchiveEntry } from './archiveTypes';

export interface ArchiveBrowserProps {
  artifact: JobArtifact;
  elementId: string;
  onOpenEntry: (entry: ArchiveEntry, index: number) => void;
}

export interface ArchiveEntryViewerProps {
  artifact: JobArtifact;
  entry: ArchiveEntry;
  elementId: string;
}

type Loader<P> = (() => Promise<{ default: ComponentType<P> }>) | null;

export const ARCHIVE_PANEL_LOADERS: {
  browser: Loader<ArchiveBrowserProps>;
  entryViewer: Loader<ArchiveEntryViewerProps>;
} = {
  browser: null,
  entryViewer: null,
};

export const LazyArchiveBrowser = lazy(() => {
  const load = ARCHIVE_PANEL_LOADERS.browser;
  return load ? load() : Promise.reject(new Error('the archive browser is not available'));
});

export const LazyArchiveEntryViewer = lazy(() => {
  const load = ARCHIVE_PANEL_LOADERS.entryViewer;
  return load ? load() : Promise.reject(new Error('the archive browser is not available'));
});
