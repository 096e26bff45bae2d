// The drawing's layers beside the canvas: a visibility switch and a colour swatch per layer.
import { Checkbox } from '@mantine/core';
import { useTexts } from '../../i18n/useTexts';
import type { DxfLayerRow } from './useDxfDrawing';

/** A 24-bit colour as CSS hex, leading zeros kept. */
export const hexColor = (color: number) => `#${color.toString(16).padStart(6, '0')}`;

interface DxfLayersPanelProps {
  layers: DxfLayerRow[];
  onShowLayer: (name: string, visible: boolean) => void;
}

export function DxfLayersPanel({ layers, onShowLayer }: DxfLayersPanelProps) {
  const { t } = useTexts();
  return (
    <div className="ys-dxf__layers" role="region" aria-label={t('viewer.layersTitle')}>
      {layers.map((layer) => (
        <div className="ys-dxf__layer" key={layer.name} data-layer={layer.name}>
          <Checkbox
            size="xs"
            label={layer.displayName}
            checked={layer.visible}
            onChange={(event) => onShowLayer(layer.name, event.currentTarget.checked)}
          />
          <span
            className="ys-dxf__swatch"
            data-color={hexColor(layer.color)}
            style={{ background: hexColor(layer.color) }}
          />
        </div>
      ))}
    </div>
  );
}
