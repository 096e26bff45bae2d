// The administrators' panel of the settings view: create codes and keep an eye on them.
import { Card, Stack, Text, Title } from '@mantine/core';
import { useTexts } from '../i18n/useTexts';
import { LoadGate } from '../kit/LoadStates';
import { partLoad } from '../kit/loadPhase';
import { InvitationForm } from './InvitationForm';
import { InvitationList } from './InvitationList';
import { useInvitations } from './queries';
import './invitations.css';

export function InvitationsPanel() {
  const { t } = useTexts();
  const invitations = useInvitations();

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
        {/* Never "no invitation codes" in place of a list that did not load. */}
        <LoadGate load={partLoad(invitations)} id="invites">
          <InvitationList invitations={invitations.data} />
        </LoadGate>
      </Stack>
    </Card>
  );
}
