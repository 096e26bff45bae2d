// The header block at the top of every view.
import { ActionIcon, Group, Text, Title } from '@mantine/core';
import type { ReactNode } from 'react';
import { useTexts } from '../i18n/useTexts';
import { Icon } from './icons';

export interface PageHeaderProps {
  title: ReactNode;
  subtitle?: ReactNode;
  onBack?: () => void;
  /** Beside the title (the job detail puts its status pill here). */
  inline?: ReactNode;
  actions?: ReactNode;
}

export function PageHeader({ title, subtitle, onBack, inline, actions }: PageHeaderProps) {
  const { t } = useTexts();
  return (
    <Group className="ys-page-header" justify="space-between" align="flex-start" wrap="nowrap">
      <Group gap="sm" align="flex-start" wrap="nowrap" className="ys-page-header__lead">
        {onBack && (
          <ActionIcon
            variant="subtle"
            size="lg"
            onClick={onBack}
            aria-label={t('common.back')}
            title={t('common.back')}
            className="ys-page-header__back"
          >
            <Icon name="arrow-left" />
          </ActionIcon>
        )}
        <div className="ys-page-header__heading">
          <Group gap="sm" wrap="nowrap" className="ys-page-header__title-row">
            <Title order={2} className="ys-page-header__title">
              {title}
            </Title>
            {inline && <div className="ys-page-header__inline">{inline}</div>}
          </Group>
          {subtitle && (
            <Text c="dimmed" size="sm" className="ys-page-header__subtitle">
              {subtitle}
            </Text>
          )}
        </div>
      </Group>
      {actions && (
        <Group gap="sm" className="ys-page-header__actions">
          {actions}
        </Group>
      )}
    </Group>
  );
}
