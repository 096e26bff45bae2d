// The administrators' panel of the settings view: create codes and keep an eye on them.
import { Card, Stack, Text, Title } from '@mantine/core';
import { useEffect } from 'react';
import { errorText } from '../i18n/format';
import { t as lookUp } from '../i18n/i18n';
import { useTexts } from '../i18n/useTexts';
import { showToast } from '../kit/toasts';
import { InvitationForm } from './InvitationForm';
import { InvitationList } from './InvitationList';
import { useInvitations } from './queries';
import './invitations.css';

export function InvitationsPanel() {
  const { t } = useTexts();
  const invitations = useInvitations();

  useEffect(() => {
    if (invitations.error) {
      showToast({
        type: 'error',
        title: lookUp('common.error'),
        message: errorText(invitations.error),
      });
    }
  }, [invitations.error]);

  return (
    <Card withBorder id="settings-invitations" className="ys-settings-panel">
      <Stack gap="md">
        <div>
          <Title order={4}>{t('invites.title')}</Title>
          <Text c="dimmed" size="sm">
            {t('invites.help')}
          </Text>
        </div>
        <InvitationForm />
        <InvitationList invitations={invitations.data} />
      </Stack>
    </Card>
  );
}
