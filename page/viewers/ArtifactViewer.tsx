// Picks the viewer for a file's bytes and shows the download and start-up states around it.
import { createElement, Suspense, useContext } from 'react';
import { useTexts } from '../i18n/useTexts';
import { DocumentViewer } from './DocumentViewer';
import { FailureBar, LoadingPanel } from './LoadingPanel';
import { viewerFailure } from './viewerFailure';
import { ViewerAttempt, ViewerErrorGuard } from './ViewerErrorGuard';
import { viewerKind } from './viewerKind';
import { lazyViewer, type LoadedViewerKind, type ViewerProps } from './viewerLoaders';

/**
 * A viewer loaded on first use; the guard's Retry imports it afresh after a failed load. The
 * lazy component is the same object for every render of one attempt, so no state is lost.
 */
function LoadedViewer({ kind, ...props }: ViewerProps & { kind: LoadedViewerKind }) {
  return createElement(lazyViewer(kind, useContext(ViewerAttempt)), props);
}

/** The state of a bytes query as the dispatcher needs it. */
export type BytesState =
  | { status: 'pending' }
  | { status: 'error'; error: unknown }
  | { status: 'success'; data: Uint8Array };

/** A bytes query's result as the dispatcher reads it. */
export function bytesStateOf(query: {
  status: 'pending' | 'error' | 'success';
  data?: Uint8Array;
  error: unknown;
}): BytesState {
  if (query.status === 'success' && query.data) return { status: 'success', data: query.data };
  if (query.status === 'error') return { status: 'error', error: query.error };
  return { status: 'pending' };
}

export interface ArtifactViewerProps {
  name: string;
  bytes: BytesState;
  elementId: string;
}

export function ArtifactViewer({ name, bytes, elementId }: ArtifactViewerProps) {
  const { t } = useTexts();
  if (bytes.status === 'error') {
    const failure = viewerFailure(bytes.error);
    return (
      <FailureBar
        message={t('viewer.failed', { message: failure.text })}
        details={failure.details}
      />
    );
  }
  if (bytes.status === 'pending') {
    return <LoadingPanel text={t('viewer.downloading')} />;
  }
  const kind = viewerKind(name);
  const shortName = name.split('/').pop() ?? name;
  const props = { bytes: bytes.data, elementId, name: shortName };
  return (
    <ViewerErrorGuard>
      <Suspense fallback={<LoadingPanel text={t('viewer.starting')} />}>
        {kind === 'markdown' ? (
          <DocumentViewer {...props} />
        ) : (
          <LoadedViewer kind={kind === 'step' ? 'step' : 'dxf'} {...props} />
        )}
      </Suspense>
    </ViewerErrorGuard>
  );
}
