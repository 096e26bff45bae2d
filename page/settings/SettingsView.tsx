// The settings view at `/settings`: one column of panels under the page header. The
// invitations panel (administrators only) and the version-and-updates card come from other
// features; whoever mounts the view hands them in.
import { Stack } from '@mantine/core';
import { useAtomValue } from 'jotai';
import type { ReactNode } from 'react';
import { isAdminAtom } from '../data/session';
import { useTexts } from '../i18n/useTexts';
import { PageContainer } from '../kit/PageContainer';
import { PageHeader } from '../kit/PageHeader';
import { AboutPanel } from './AboutPanel';
import { AccountPanel } from './AccountPanel';
import { AppearancePanel } from './AppearancePanel';
import { DownloadsPanel } from './DownloadsPanel';
import { NotificationsPanel } from './NotificationsPanel';
import './settings.css';

export interface SettingsViewProps {
  /** Shown only to administrators. */
  invitationsPanel?: ReactNode;
  /** The version and updates card, between the invitations and About. */
  updatesPanel?: ReactNode;
}

export function SettingsView({ invitationsPanel, updatesPanel }: SettingsViewProps) {
  const { t } = useTexts();
  const isAdmin = useAtomValue(isAdminAtom);
  return (
    <PageContainer id="view-settings">
      <PageHeader title={t('settings.title')} subtitle={t('settings.subtitle')} />
      <Stack gap="lg" className="ys-settings">
        <AppearancePanel />
        <DownloadsPanel />
        <NotificationsPanel />
        <AccountPanel />
        {isAdmin && invitationsPanel}
        {updatesPanel}
        <AboutPanel />
      </Stack>
    </PageContainer>
  );
}
