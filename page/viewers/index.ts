// What the other features use of the viewers feature. The job detail view lists a job's files
// with their view, browse and download actions and hosts the viewer tabs they open; its
// "download all" packs the outputs through the same bytes cache and save flow as a single
// download. The settings view edits the download preferences the save flow reads, and picks
// the download folder through the same shell facilities. Everything else here is the viewers'
// own.
export type { ArchiveEntry } from './archive/archiveTypes';
export { ArtifactList } from './ArtifactList';
export { ensureArtifactBytes } from './artifactBytes';
export {
  currentDownloadPreferences,
  DOWNLOAD_ASK_KEY,
  DOWNLOAD_DIR_KEY,
  downloadAskAtom,
  downloadDirAtom,
} from './downloadPrefs';
export { defaultDownloadDir, pickFolder } from './hostFiles';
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
} from './viewerTabState';
