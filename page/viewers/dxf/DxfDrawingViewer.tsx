// A DXF drawing shown flat: the kit's canvas with its loading and failure overlays, the toolbar
// and the layers panel.
import { Loader, Text } from '@mantine/core';
import { useState } from 'react';
import { useTexts } from '../../i18n/useTexts';
import { FailureBar } from '../LoadingPanel';
import { DxfLayersPanel } from './DxfLayersPanel';
import { DxfToolbar } from './DxfToolbar';
import { useDxfDrawing } from './useDxfDrawing';
import './dxf.css';

interface DxfDrawingViewerProps {
  bytes: Uint8Array;
  elementId: string;
}

export default function DxfDrawingViewer({ bytes, elementId }: DxfDrawingViewerProps) {
  const { t } = useTexts();
  const { containerRef, phase, layers, fit, showLayer } = useDxfDrawing(bytes);
  const [layersOpen, setLayersOpen] = useState(false);

  return (
    <div id={elementId} className="ys-dxf" data-phase={phase.kind}>
      <DxfToolbar
        elementId={elementId}
        layerCount={layers.length}
        layersOpen={layersOpen}
        onFit={fit}
        onToggleLayers={() => setLayersOpen((open) => !open)}
      />
      <div className="ys-dxf__body">
        <div className="ys-dxf__stage">
          <div ref={containerRef} className="ys-dxf__canvas" />
          {phase.kind === 'loading' && (
            <div className="ys-dxf__overlay">
              <Loader size="sm" />
              <Text size="sm" c="dimmed">
                {t('viewer.loadingDxf')}
              </Text>
            </div>
          )}
          {phase.kind === 'error' && (
            <div className="ys-dxf__overlay ys-dxf__overlay--error">
              <FailureBar message={t('viewer.drawingUnreadable')} details={phase.message} />
            </div>
          )}
        </div>
        {layersOpen && layers.length > 0 && (
          <DxfLayersPanel layers={layers} onShowLayer={showLayer} />
        )}
      </div>
    </div>
  );
}
