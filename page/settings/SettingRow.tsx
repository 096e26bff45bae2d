// One preference: its label and hint on the left, the control on the right.
import { Group, Text } from '@mantine/core';
import type { ReactNode } from 'react';

export function SettingRow({
  label,
  hint,
  labelFor,
  children,
}: {
  label: string;
  hint: string;
  /** The id of the control the label names. */
  labelFor?: string;
  children: ReactNode;
}) {
  return (
    <Group className="ys-setting-row" justify="space-between" wrap="nowrap" align="center">
      <div className="ys-setting-row__text">
        <Text component="label" htmlFor={labelFor} fw={500} size="sm">
          {label}
        </Text>
        <Text c="dimmed" size="xs">
          {hint}
        </Text>
      </div>
      <Group className="ys-setting-row__control" gap="xs" wrap="nowrap">
        {children}
      </Group>
    </Group>
  );
}
