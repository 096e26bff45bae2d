// The list of a job's files with their actions: view, open as archive, download.
import { ActionIcon, Group, Loader, Stack, Text, Tooltip } from '@mantine/core';
import { useQueryClient } from '@tanstack/react-query';
import { memo, useCallback, useEffect, useState } from 'react';
import { formatBytes, formatDateTime } from '../i18n/format';
import { useTexts } from '../i18n/useTexts';
import type { JobArtifact } from '../data/rows';
import { isArchiveName } from './archive/archiveName';
import { readyArchiveBrowsingWhenIdle, startBrowsing } from './archive/archiveReadiness';
import { useDownloadArtifact } from './downloadArtifact';
import { Icon } from '../kit/icons';
import { viewerKind } from './viewerKind';

export interface ArtifactListProps {
  artifacts: readonly JobArtifact[];
  emptyText: string;
  onOpen?: (artifact: JobArtifact) => void;
  onBrowse?: (artifact: JobArtifact) => void;
}

export function ArtifactList({ artifacts, emptyText, onOpen, onBrowse }: ArtifactListProps) {
  const download = useDownloadArtifact();
  // Several downloads may run at once; the spinner follows the most recently started one.
  const [latest, setLatest] = useState<string | null>(null);
  const queryClient = useQueryClient();
  const listsArchive = onBrowse !== undefined && artifacts.some((row) => isArchiveName(row.name));
  useEffect(() => {
    if (listsArchive) readyArchiveBrowsingWhenIdle();
  }, [listsArchive]);
  // The listing starts at the press, while the browse tab is still being drawn.
  const browse = useCallback(
    (artifact: JobArtifact) => {
      startBrowsing(queryClient, artifact.storage_path);
      onBrowse?.(artifact);
    },
    [queryClient, onBrowse],
  );
  if (artifacts.length === 0) {
    return (
      <Text size="sm" className="ys-artifact-list__empty" style={{ color: 'var(--ys-text-weak)' }}>
        {emptyText}
      </Text>
    );
  }
  const busyId = download.isPending ? latest : null;
  return (
    <Stack gap={4} className="ys-artifact-list">
      {artifacts.map((artifact) => (
        <ArtifactRow
          key={artifact.id}
          artifact={artifact}
          busy={busyId === artifact.id}
          onOpen={onOpen}
          onBrowse={onBrowse && browse}
          onDownload={(row) => {
            setLatest(row.id);
            download.mutate(row);
          }}
        />
      ))}
    </Stack>
  );
}

interface ArtifactRowProps {
  artifact: JobArtifact;
  busy: boolean;
  onOpen?: (artifact: JobArtifact) => void;
  onBrowse?: (artifact: JobArtifact) => void;
  onDownload: (artifact: JobArtifact) => void;
}

const ArtifactRow = memo(function ArtifactRow({
  artifact,
  busy,
  onOpen,
  onBrowse,
  onDownload,
}: ArtifactRowProps) {
  const { t } = useTexts();
  const viewable = onOpen !== undefined && viewerKind(artifact.name) !== null;
  const browsable = onBrowse !== undefined && isArchiveName(artifact.name);
  return (
    <Group gap="xs" wrap="nowrap" className="ys-artifact-row" data-artifact-id={artifact.id}>
      <Icon name="document" size={16} />
      <div style={{ minWidth: 0, flex: 1 }}>
        <Text size="sm" truncate="end" title={artifact.name} className="ys-artifact-row__name">
          {artifact.name}
        </Text>
        <Text size="xs" c="dimmed">
          {formatBytes(artifact.size_bytes)} · {formatDateTime(artifact.created_at)}
        </Text>
      </div>
      {viewable && (
        <Tooltip label={t('viewer.view')}>
          <ActionIcon
            id={`view-${artifact.id}`}
            variant="subtle"
            aria-label={`${t('viewer.view')} ${artifact.name}`}
            onClick={() => onOpen(artifact)}
          >
            <Icon name="eye" size={16} />
          </ActionIcon>
        </Tooltip>
      )}
      {browsable && (
        <Tooltip label={t('archive.browse')}>
          <ActionIcon
            id={`browse-${artifact.id}`}
            variant="subtle"
            aria-label={`${t('archive.browse')} ${artifact.name}`}
            onClick={() => onBrowse(artifact)}
          >
            <Icon name="folder" size={16} />
          </ActionIcon>
        </Tooltip>
      )}
      {busy ? (
        <Loader size="xs" className="ys-artifact-row__busy" aria-label={t('job.download')} />
      ) : (
        <Tooltip label={t('job.download')}>
          <ActionIcon
            id={`download-${artifact.id}`}
            variant="subtle"
            aria-label={t('job.download')}
            onClick={() => onDownload(artifact)}
          >
            <Icon name="download" size={16} />
          </ActionIcon>
        </Tooltip>
      )}
    </Group>
  );
});
