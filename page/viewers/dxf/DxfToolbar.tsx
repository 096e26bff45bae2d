// The drawing's toolbar: Fit, the layers toggle (only for a drawing with layers) and the hint.
import { Button, Group, Text } from '@mantine/core';
import { IconStack2, IconZoomScan } from '@tabler/icons-react';
import { useTexts } from '../../i18n/useTexts';

interface DxfToolbarProps {
  elementId: string;
  layerCount: number;
  layersOpen: boolean;
  onFit: () => void;
  onToggleLayers: () => void;
}

export function DxfToolbar({
  elementId,
  layerCount,
  layersOpen,
  onFit,
  onToggleLayers,
}: DxfToolbarProps) {
  const { t } = useTexts();
  return (
    <Group className="ys-dxf__toolbar" gap="xs" mb="xs" wrap="nowrap">
      <Button
        id={`${elementId}-fit`}
        size="xs"
        variant="subtle"
        leftSection={<IconZoomScan size={16} stroke={1.75} />}
        onClick={onFit}
      >
        {t('viewer.fit')}
      </Button>
      {layerCount > 0 && (
        <Button
          id={`${elementId}-layers`}
          size="xs"
          variant={layersOpen ? 'light' : 'subtle'}
          aria-pressed={layersOpen}
          leftSection={<IconStack2 size={16} stroke={1.75} />}
          onClick={onToggleLayers}
        >
          {t('viewer.layers', { count: layerCount })}
        </Button>
      )}
      <Text className="ys-dxf__hint" size="xs" c="dimmed">
        {t('viewer.dxfHint')}
      </Text>
    </Group>
  );
}
