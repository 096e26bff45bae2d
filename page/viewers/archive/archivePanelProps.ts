// What the viewer tabs hand to the archive browse panel and to the viewer of one entry.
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
