// The browse panel of an archive among a job's files: what the archive holds, with a view
// button on every entry that has a viewer and is small enough to open.
import { Group, Loader, Text } from '@mantine/core';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import { memo } from 'react';
import { formatBytes } from '../../i18n/format';
import { useTexts } from '../../i18n/useTexts';
import { FailureBar } from '../LoadingPanel';
import { viewerFailure } from '../viewerFailure';
import { viewerKind } from '../viewerKind';
import type { ArchiveBrowserProps } from './archivePanelProps';
import { archiveEntriesQuery } from './archiveQueries';
import { MAX_VIEWED_ENTRY_BYTES, type ArchiveEntry } from './archiveTypes';
import { entryDirectory, entryFileName } from './entryPath';
import './archive.css';

export default function ArchiveBrowser({ artifact, elementId, onOpenEntry }: ArchiveBrowserProps) {
  const { t } = useTexts();
  const queryClient = useQueryClient();
  const listing = useQuery(archiveEntriesQuery(queryClient, artifact.storage_path));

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
  const viewable = entries.filter((entry) => viewerKind(entry.path) !== null).length;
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
        <ul className="ys-archive__list">
          {entries.map((entry, index) => (
            <EntryRow
              key={entry.path}
              entry={entry}
              index={index}
              elementId={elementId}
              viewLabel={t('viewer.view')}
              onOpen={onOpenEntry}
            />
          ))}
        </ul>
      )}
    </div>
  );
}

interface EntryRowProps {
  entry: ArchiveEntry;
  index: number;
  elementId: string;
  viewLabel: string;
  onOpen: (entry: ArchiveEntry, index: number) => void;
}

// Rows stay light (plain elements, no popover per row): an archive may list ten thousand.
const EntryRow = memo(function EntryRow({
  entry,
  index,
  elementId,
  viewLabel,
  onOpen,
}: EntryRowProps) {
  const directory = entryDirectory(entry.path);
  const openable = viewerKind(entry.path) !== null && entry.size <= MAX_VIEWED_ENTRY_BYTES;
  return (
    <li className="ys-archive__row" data-entry-index={index}>
      <span className="ys-archive__icon ys-archive__icon--document" aria-hidden="true" />
      <div className="ys-archive__text">
        <div className="ys-archive__name" title={entry.path}>
          {entryFileName(entry.path)}
        </div>
        <div className="ys-archive__meta">
          {directory !== null && `${directory} · `}
          {formatBytes(entry.size)}
        </div>
      </div>
      {openable && (
        <button
          type="button"
          id={`${elementId}-view-${index}`}
          className="ys-archive__view"
          title={viewLabel}
          aria-label={`${viewLabel} ${entry.path}`}
          onClick={() => onOpen(entry, index)}
        >
          <span className="ys-archive__icon ys-archive__icon--eye" aria-hidden="true" />
        </button>
      )}
    </li>
  );
});
