// The striped list of codes, newest first. Rows that are no longer active are muted, and their
// revoke button keeps its place but is gone for the eye, the keyboard and assistive technology.
import { ActionIcon, Table, Text, Tooltip, VisuallyHidden } from '@mantine/core';
import { useRef } from 'react';
import { IconCopy } from '@tabler/icons-react';
import { formatDate, formatDateTime } from '../i18n/format';
import { useTexts } from '../i18n/useTexts';
import { Icon } from '../kit/icons';
import { useFocusReturn } from '../kit/focusReturn';
import { showErrorToast } from '../kit/toasts';
import { useNow } from '../kit/useNow';
import { copyInvitationCode } from './copyCode';
import { invitationState, type Invitation } from './invitation';
import { useRevokeInvitation } from './queries';
import { InvitationStatePill } from './StatePill';

function InvitationRow({ invitation, now }: { invitation: Invitation; now: number }) {
  const { t } = useTexts();
  const revoke = useRevokeInvitation();
  const state = invitationState(invitation, now);
  const active = state === 'active';
  const { code } = invitation;

  const copyRef = useRef<HTMLButtonElement>(null);
  const revokeRef = useRef<HTMLButtonElement>(null);
  // A revoked code loses its revoke button: the focus moves to the row's copy button (or back
  // to the revoke button when revoking failed).
  useFocusReturn(revoke.isPending, () => revokeRef.current ?? copyRef.current);

  const onRevoke = () =>
    revoke.mutate(code, {
      onError: (error) => showErrorToast(error),
    });

  return (
    <Table.Tr data-code={code} data-state={state} className={active ? undefined : 'ys-muted'}>
      <Table.Td className="ys-invite-code">{code}</Table.Td>
      <Table.Td className="ys-invite-note" title={invitation.note ?? undefined}>
        {invitation.note ?? '—'}
      </Table.Td>
      <Table.Td>
        {invitation.uses} / {invitation.max_uses}
      </Table.Td>
      <Table.Td
        className="ys-invite-expires"
        title={invitation.expires_at ? formatDateTime(invitation.expires_at) : undefined}
      >
        {invitation.expires_at ? formatDate(invitation.expires_at) : t('invites.never')}
      </Table.Td>
      <Table.Td>
        <InvitationStatePill state={state} />
      </Table.Td>
      <Table.Td className="ys-invite-actions">
        <Tooltip label={t('invites.copy')}>
          <ActionIcon
            variant="subtle"
            className="ys-invite-copy"
            ref={copyRef}
            aria-label={`${t('invites.copy')} ${code}`}
            onClick={() => void copyInvitationCode(code)}
          >
            <IconCopy size={16} stroke={1.75} />
          </ActionIcon>
        </Tooltip>
        {active ? (
          <Tooltip label={t('invites.revoke')}>
            <ActionIcon
              variant="subtle"
              color="red"
              className="ys-invite-revoke"
              ref={revokeRef}
              aria-label={`${t('invites.revoke')} ${code}`}
              loading={revoke.isPending}
              onClick={onRevoke}
            >
              <Icon name="cancel" size={16} />
            </ActionIcon>
          </Tooltip>
        ) : (
          <ActionIcon
            variant="subtle"
            color="red"
            className="ys-invite-revoke ys-invite-revoke--hidden"
            aria-label={`${t('invites.revoke')} ${code}`}
            aria-hidden
            tabIndex={-1}
            disabled
          >
            <Icon name="cancel" size={16} />
          </ActionIcon>
        )}
      </Table.Td>
    </Table.Tr>
  );
}

export function InvitationList({ invitations }: { invitations: Invitation[] | undefined }) {
  const { t } = useTexts();
  const now = useNow();
  if (!invitations || invitations.length === 0) {
    return (
      <Text c="dimmed" size="sm" id="invite-list-empty">
        {t('invites.empty')}
      </Text>
    );
  }
  return (
    <Table id="invite-list" striped className="ys-invite-table" layout="fixed">
      <colgroup>
        <col className="ys-invite-col--code" />
        <col />
        <col className="ys-invite-col--used" />
        <col className="ys-invite-col--expires" />
        <col className="ys-invite-col--state" />
        <col className="ys-invite-col--actions" />
      </colgroup>
      <Table.Thead>
        <Table.Tr>
          <Table.Th>{t('invites.code')}</Table.Th>
          <Table.Th>{t('invites.note')}</Table.Th>
          <Table.Th>{t('invites.used')}</Table.Th>
          <Table.Th>{t('invites.expires')}</Table.Th>
          <Table.Th>{t('invites.state')}</Table.Th>
          <Table.Th>
            <VisuallyHidden>{t('invites.actions')}</VisuallyHidden>
          </Table.Th>
        </Table.Tr>
      </Table.Thead>
      <Table.Tbody>
        {invitations.map((invitation) => (
          <InvitationRow key={invitation.code} invitation={invitation} now={now} />
        ))}
      </Table.Tbody>
    </Table>
  );
}
