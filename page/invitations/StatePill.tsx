// An invitation's state as a pill: only an active code is filled, the others are outlined.
import { Badge } from '@mantine/core';
import { useTexts } from '../i18n/useTexts';
import { PILL_COLORS, type PillVariant } from '../kit/pillVariants';
import type { InvitationState } from './invitation';

const LOOKS: Record<InvitationState, { variant: PillVariant; filled: boolean }> = {
  active: { variant: 'success', filled: true },
  used: { variant: 'neutral', filled: false },
  expired: { variant: 'warning', filled: false },
  revoked: { variant: 'neutral', filled: false },
};

export function InvitationStatePill({ state }: { state: InvitationState }) {
  const { t } = useTexts();
  const look = LOOKS[state];
  return (
    <Badge
      className={`ys-invite-state ys-invite-state--${state}`}
      data-state={state}
      data-fill={look.filled ? 'filled' : 'outline'}
      color={PILL_COLORS[look.variant]}
      variant={look.filled ? 'filled' : 'outline'}
    >
      {t(`invites.states.${state}`)}
    </Badge>
  );
}
