// The tab buttons and panels of open files on the job detail view. Panels stay mounted while
// another tab is selected (only hidden), so a viewer keeps its loaded model or drawing.
import { ActionIcon, Alert, Text, Title, Tooltip, UnstyledButton } from '@mantine/core';
import { createElement, memo, Suspense, useContext } from 'react';
import { useTexts } from '../i18n/useTexts';
import type { JobArtifact } from '../data/rows';
import { lazyArchiveBrowser, lazyArchiveEntryViewer } from './archive/archivePanels';
import type { ArchiveBrowserProps, ArchiveEntryViewerProps } from './archive/archivePanelProps';
import type { ArchiveEntry } from './archive/archiveTypes';
import { useArtifactBytes } from './artifactBytes';
import { ArtifactViewer, bytesStateOf } from './ArtifactViewer';
import { LoadingPanel } from './LoadingPanel';
import { Icon } from '../kit/icons';
import { ViewerAttempt, ViewerErrorGuard } from './ViewerErrorGuard';
import { fileTabKey, type ViewerTab } from './viewerTabState';

function lastSegment(path: string): string {
  const parts = path.split('/').filter((part) => part !== '');
  return parts[parts.length - 1] ?? path;
}

/** The full title of a tab: the file name, or for an archive entry the file name › entry path. */
export function viewerTabTitle(tab: ViewerTab, artifact: JobArtifact): string {
  return tab.entry ? `${artifact.name} › ${tab.entry.path}` : artifact.name;
}

export interface ViewerTabButtonProps {
  tab: ViewerTab;
  artifact: JobArtifact;
  selected: boolean;
  onSelect: (key: string) => void;
  onClose: (key: string) => void;
}

export function ViewerTabButton({
  tab,
  artifact,
  selected,
  onSelect,
  onClose,
}: ViewerTabButtonProps) {
  const { t } = useTexts();
  const label = lastSegment(tab.entry ? tab.entry.path : artifact.name);
  const closeName = tab.entry ? tab.entry.path : artifact.name;
  return (
    <div className={`ys-tab ys-tab--file${selected ? ' ys-tab--selected' : ''}`}>
      <Tooltip label={viewerTabTitle(tab, artifact)}>
        <UnstyledButton
          id={`job-tab-${tab.key}`}
          role="tab"
          aria-selected={selected}
          tabIndex={selected ? 0 : -1}
          aria-keyshortcuts="Delete"
          className="ys-tab__button"
          onClick={() => onSelect(fileTabKey(tab))}
          onKeyDown={(event) => {
            if (event.key === 'Delete' || event.key === 'Backspace') onClose(tab.key);
          }}
        >
          {tab.key.startsWith('browse-') && <Icon name="folder" size={14} />}
          <Text span size="sm" truncate="end" className="ys-tab__label">
            {label}
          </Text>
        </UnstyledButton>
      </Tooltip>
      <Tooltip label={t('viewer.close', { name: closeName })}>
        {/* A tab list holds only tabs: for assistive technology and the keyboard the tab
            itself closes on Delete, and this button is the pointer's way to do it. */}
        <ActionIcon
          id={`job-tab-close-${tab.key}`}
          size="xs"
          variant="subtle"
          tabIndex={-1}
          aria-hidden
          aria-label={t('viewer.close', { name: closeName })}
          onClick={(event) => {
            // Closing never selects the tab it belongs to.
            event.stopPropagation();
            onClose(tab.key);
          }}
        >
          <Icon name="close" size={12} />
        </ActionIcon>
      </Tooltip>
    </div>
  );
}

export interface ViewerTabPanelProps {
  tab: ViewerTab;
  artifact: JobArtifact;
  hidden: boolean;
  onOpenEntry: (artifact: JobArtifact, entry: ArchiveEntry, index: number) => void;
}

export const ViewerTabPanel = memo(function ViewerTabPanel({
  tab,
  artifact,
  hidden,
  onOpenEntry,
}: ViewerTabPanelProps) {
  const { t } = useTexts();
  return (
    <section
      role="tabpanel"
      aria-labelledby={`job-tab-${tab.key}`}
      hidden={hidden}
      className="ys-viewer-panel"
      data-tab-key={tab.key}
    >
      <Title order={5} mb="sm" className="ys-viewer-panel__heading">
        {viewerTabTitle(tab, artifact)}
      </Title>
      {tab.key.startsWith('browse-') ? (
        <>
          <Alert variant="light" color="gray" mb="sm" className="ys-archive-note">
            {t('archive.temporary')}
          </Alert>
          <ViewerErrorGuard>
            <Suspense fallback={<LoadingPanel text={t('archive.opening')} />}>
              <ArchiveBrowserPanel
                artifact={artifact}
                elementId={`archive-${artifact.id}`}
                onOpenEntry={(entry, index) => onOpenEntry(artifact, entry, index)}
              />
            </Suspense>
          </ViewerErrorGuard>
        </>
      ) : tab.entry ? (
        <ViewerErrorGuard>
          <Suspense fallback={<LoadingPanel text={t('viewer.starting')} />}>
            <ArchiveEntryPanel
              artifact={artifact}
              entry={tab.entry}
              elementId={`viewer-${artifact.id}-${tab.entryIndex ?? 0}`}
            />
          </Suspense>
        </ViewerErrorGuard>
      ) : (
        <ArtifactBytesViewer artifact={artifact} />
      )}
    </section>
  );
});

// The archive panels load on first use; the guard's Retry imports them afresh after a failure.
// The lazy component is the same object for every render of one attempt, so no state is lost.
function ArchiveBrowserPanel(props: ArchiveBrowserProps) {
  return createElement(lazyArchiveBrowser(useContext(ViewerAttempt)), props);
}

function ArchiveEntryPanel(props: ArchiveEntryViewerProps) {
  return createElement(lazyArchiveEntryViewer(useContext(ViewerAttempt)), props);
}

function ArtifactBytesViewer({ artifact }: { artifact: JobArtifact }) {
  const query = useArtifactBytes(artifact.storage_path);
  const bytes = bytesStateOf(query);
  return <ArtifactViewer name={artifact.name} bytes={bytes} elementId={`viewer-${artifact.id}`} />;
}
