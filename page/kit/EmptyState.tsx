// A centred empty state: icon, heading, sub-line and an optional action.
import { Button, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';

export interface EmptyStateProps {
  icon: ReactNode;
  title: string;
  sub: string;
  action?: { label: string; onClick: () => void; id?: string };
  id?: string;
}

export function EmptyState({ icon, title, sub, action, id }: EmptyStateProps) {
  return (
    <Stack className="ys-empty-state" id={id} align="center" gap="xs" py={48}>
      <div className="ys-empty-state__icon">{icon}</div>
      <Text fw={600} size="lg">
        {title}
      </Text>
      <Text c="dimmed" size="sm" ta="center">
        {sub}
      </Text>
      {action && (
        <Button id={action.id} variant="light" mt="sm" onClick={action.onClick}>
          {action.label}
        </Button>
      )}
    </Stack>
  );
}
