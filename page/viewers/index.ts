// What the other features use of the viewers feature. The job detail view lists a job's files
// with their view, browse and download actions and hosts the viewer tabs they open; its
// "download all" packs the outputs through the same bytes cache and save flow as a single
// download. Everything else here is the viewers' own.
export type { ArchiveEntry } from './archive/archiveTypes';
export { ArtifactList } from './ArtifactList';
export { ensureArtifactBytes } from './artifactBytes';
export { currentDownloadPreferences } from './downloadPrefs';
export { saveFile } from './saveFile';
export { showSavedToast } from './savedToast';
export { ViewerTabButton, ViewerTabPanel } from './ViewerTabs';
export {
  browseTab,
  closeViewerTab,
  emptyViewerTabs,
  entryTab,
  fileTabKey,
  openViewerTab,
  selectTab,
  viewTab,
  visibleViewerTabs,
  type ViewerTabsState,
} from './viewerTabs';
