// The browse panel of an archive among a job's files: what the archive holds, with a view
// button on every entry that has a viewer and is small enough to open.
import { Group, Loader, Text } from '@mantine/core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { useMemo } from 'react';
import { useTexts } from '../../i18n/useTexts';
import { FailureBar } from '../LoadingPanel';
import { viewerFailure } from '../viewerFailure';
import { viewerKind } from '../viewerKind';
import ArchiveEntryList from './ArchiveEntryList';
import type { ArchiveBrowserProps } from './archivePanelProps';
import { archiveEntriesQuery } from './archiveQueries';
import type { ArchiveListing } from './archiveClient';
import './archive.css';

export default function ArchiveBrowser({ artifact, elementId, onOpenEntry }: ArchiveBrowserProps) {
  const { t } = useTexts();
  const queryClient = useQueryClient();
  const listing = useQuery(archiveEntriesQuery(queryClient, artifact.storage_path));
  const viewable = useMemo(() => countViewable(listing.data), [listing.data]);

  if (listing.status === 'pending') {
    return (
      <Group gap="xs" className="ys-archive-opening">
        <Loader size="xs" />
        <Text size="sm" c="dimmed">
          {t('archive.opening')}
        </Text>
      </Group>
    );
  }
  if (listing.status === 'error') {
    const failure = viewerFailure(listing.error);
    return (
      <FailureBar
        message={t('archive.failed', { message: failure.text })}
        details={failure.details}
      />
    );
  }
  const { entries, damaged } = listing.data;
  return (
    <div id={elementId} className="ys-archive">
      <Text size="sm" c="dimmed" className="ys-archive__summary">
        {t('archive.summary', { count: entries.length, viewable })}
      </Text>
      {damaged && (
        <Text size="sm" c="orange" id={`${elementId}-damaged`} role="status">
          {t('archive.damaged')}
        </Text>
      )}
      {entries.length === 0 ? (
        <Text size="sm" c="dimmed" className="ys-archive__empty">
          {t('archive.empty')}
        </Text>
      ) : (
        <ArchiveEntryList
          entries={entries}
          elementId={elementId}
          viewLabel={t('viewer.view')}
          onOpen={onOpenEntry}
        />
      )}
    </div>
  );
}

function countViewable(listing: ArchiveListing | undefined): number {
  return listing?.entries.filter((entry) => viewerKind(entry.path) !== null).length ?? 0;
}
