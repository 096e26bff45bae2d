// Picks the viewer for a file's bytes and shows the download and start-up states around it.
import { Suspense } from 'react';
import { useTexts } from '../i18n/useTexts';
import { DocumentViewer } from './DocumentViewer';
import { FailureBar, LoadingPanel } from './LoadingPanel';
import { viewerFailureText } from './viewerFailure';
import { ViewerErrorGuard } from './ViewerErrorGuard';
import { viewerKind } from './viewerKind';
import { lazyViewer } from './viewerLoaders';

const StepViewer = lazyViewer('step');
const DxfViewer = lazyViewer('dxf');

/** The state of a bytes query as the dispatcher needs it. */
export type BytesState =
  | { status: 'pending' }
  | { status: 'error'; error: unknown }
  | { status: 'success'; data: Uint8Array };

export interface ArtifactViewerProps {
  name: string;
  bytes: BytesState;
  elementId: string;
}

export function ArtifactViewer({ name, bytes, elementId }: ArtifactViewerProps) {
  const { t } = useTexts();
  if (bytes.status === 'error') {
    return <FailureBar message={t('viewer.failed', { message: viewerFailureText(bytes.error) })} />;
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
        ) : kind === 'step' ? (
          <StepViewer {...props} />
        ) : (
          <DxfViewer {...props} />
        )}
      </Suspense>
    </ViewerErrorGuard>
  );
}
