// The STEP model viewer: a toolbar of views, the edges switch and the model's figures over a
// canvas area where the model is imported in a worker and drawn.
import { ActionIcon, Button, Group, Loader, Stack, Text, Tooltip } from '@mantine/core';
import { useEffect, useRef, useState } from 'react';
import { useTexts } from '../../i18n/useTexts';
import { Icon } from '../../kit/icons';
import { FailureBar } from '../LoadingPanel';
import { viewerFailure, type ViewerFailure } from '../viewerFailure';
import { formatCount, formatSize } from './sizeLine';
import { importStepModel } from './stepClient';
import { StepScene, type ModelInfo } from './stepScene';
import type { ViewName } from './stepViews';
import './step.css';

type Phase =
  | { phase: 'loading' }
  | ({ phase: 'ready' } & ModelInfo)
  | { phase: 'error'; failure: ViewerFailure };

const VIEW_BUTTONS: {
  view: ViewName;
  label: 'viewer.fit' | 'viewer.front' | 'viewer.top' | 'viewer.right';
}[] = [
  { view: 'iso', label: 'viewer.fit' },
  { view: 'front', label: 'viewer.front' },
  { view: 'top', label: 'viewer.top' },
  { view: 'right', label: 'viewer.right' },
];

/** The viewer's state belongs to the bytes it was made for: new bytes start afresh. */
interface ForBytes<T> {
  bytes: Uint8Array;
  value: T;
}

export interface StepViewerProps {
  bytes: Uint8Array;
  elementId: string;
}

export default function StepViewer({ bytes, elementId }: StepViewerProps) {
  const { t } = useTexts();
  const area = useRef<HTMLDivElement>(null);
  const sceneRef = useRef<StepScene | null>(null);
  const [phaseOf, setPhase] = useState<ForBytes<Phase> | null>(null);
  const [edgesOf, setEdgesOf] = useState<ForBytes<boolean> | null>(null);
  const state: Phase = phaseOf?.bytes === bytes ? phaseOf.value : { phase: 'loading' };
  const edges = edgesOf?.bytes === bytes ? edgesOf.value : true;

  useEffect(() => {
    // A renderer that cannot start (no WebGL) throws here, into the dispatcher's error guard.
    const scene = new StepScene(area.current!);
    sceneRef.current = scene;
    const gone = new AbortController();
    const show = (value: Phase) => {
      if (!gone.signal.aborted) setPhase({ bytes, value });
    };
    importStepModel(bytes, gone.signal).then(
      (meshes) => {
        if (gone.signal.aborted) return;
        try {
          show({ phase: 'ready', ...scene.showModel(meshes) });
        } catch (error) {
          show({ phase: 'error', failure: viewerFailure(error) });
        }
      },
      (error: unknown) => show({ phase: 'error', failure: viewerFailure(error) }),
    );
    return () => {
      gone.abort();
      sceneRef.current = null;
      scene.dispose();
    };
  }, [bytes]);

  const setView = (view: ViewName) => sceneRef.current?.setView(view, true);
  const toggleEdges = () => {
    const visible = !edges;
    setEdgesOf({ bytes, value: visible });
    sceneRef.current?.setEdges(visible);
  };

  return (
    <Stack gap="xs" id={elementId} className="ys-step-viewer" data-phase={state.phase}>
      <Group gap="xs" className="ys-step-viewer__toolbar">
        {VIEW_BUTTONS.map(({ view, label }) => (
          <Button
            key={view}
            id={`${elementId}-${view === 'iso' ? 'fit' : view}`}
            variant="default"
            size="xs"
            leftSection={view === 'iso' ? <Icon name="zoom" size={16} /> : undefined}
            onClick={() => setView(view)}
          >
            {t(label)}
          </Button>
        ))}
        <Tooltip label={t('viewer.edges')}>
          <ActionIcon
            id={`${elementId}-edges`}
            variant={edges ? 'filled' : 'default'}
            aria-label={t('viewer.edges')}
            aria-pressed={edges}
            onClick={toggleEdges}
          >
            <Icon name="edges" size={16} />
          </ActionIcon>
        </Tooltip>
        {state.phase === 'ready' && (
          <Text size="xs" c="dimmed" className="ys-step-viewer__info" id={`${elementId}-info`}>
            {t('viewer.stepInfo', {
              size: formatSize(state.size),
              parts: state.parts,
              triangles: formatCount(state.triangles),
            })}
          </Text>
        )}
      </Group>
      <div className="ys-step-viewer__area">
        <div ref={area} className="ys-step-viewer__canvas" />
        {state.phase === 'loading' && (
          <Stack className="ys-step-viewer__overlay" align="center" justify="center" gap="sm">
            <Loader size="sm" />
            <Text size="sm" c="dimmed">
              {t('viewer.loadingStep')}
            </Text>
          </Stack>
        )}
        {state.phase === 'error' && (
          <div className="ys-step-viewer__overlay">
            <FailureBar
              message={t('viewer.failed', { message: state.failure.text })}
              details={state.failure.details}
            />
          </div>
        )}
      </div>
    </Stack>
  );
}
