// A titled card in the settings column.
import { Card, Stack, Title } from '@mantine/core';
import type { ReactNode } from 'react';

export function SettingsPanel({
  id,
  title,
  children,
}: {
  id: string;
  title: string;
  children: ReactNode;
}) {
  return (
    <Card withBorder id={id} className="ys-settings-panel">
      <Stack gap="md">
        <Title order={4}>{title}</Title>
        {children}
      </Stack>
    </Card>
  );
}
