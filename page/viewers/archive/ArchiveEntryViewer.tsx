// One archive entry in a viewer tab: its bytes come from the entry-bytes cache and go to the
// same dispatcher as a job file's, under the entry path as name.
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { ArtifactViewer, bytesStateOf } from '../ArtifactViewer';
import type { ArchiveEntryViewerProps } from './archivePanelProps';
import { archiveEntryBytesQuery } from './archiveQueries';

export default function ArchiveEntryViewer({
  artifact,
  entry,
  elementId,
}: ArchiveEntryViewerProps) {
  const queryClient = useQueryClient();
  const query = useQuery(archiveEntryBytesQuery(queryClient, artifact.storage_path, entry));
  const bytes = bytesStateOf(query);
  return <ArtifactViewer name={entry.path} bytes={bytes} elementId={elementId} />;
}
