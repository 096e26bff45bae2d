// The pill that shows a job's status in every view.
import { Badge } from '@mantine/core';
import { tOr } from '../i18n/i18n';
import { useTexts } from '../i18n/useTexts';
import { Icon, type IconName } from './icons';
import type { JobStatus } from '../data/rows';
import { PILL_COLORS, type PillVariant } from './pillVariants';

export const STATUS_LOOK: Record<JobStatus, { variant: PillVariant; icon: IconName }> = {
  draft: { variant: 'neutral', icon: 'document' },
  queued: { variant: 'warning', icon: 'clock' },
  claimed: { variant: 'info', icon: 'refresh' },
  running: { variant: 'primary', icon: 'play' },
  succeeded: { variant: 'success', icon: 'success' },
  failed: { variant: 'alarm', icon: 'error' },
  cancelled: { variant: 'neutral', icon: 'cancel' },
};

export function StatusPill({ status }: { status: string }) {
  useTexts();
  const look = STATUS_LOOK[status as JobStatus] ?? { variant: 'neutral', icon: 'document' };
  return (
    <span className={`ys-status-pill ys-status--${status}`}>
      <Badge
        variant="light"
        color={PILL_COLORS[look.variant]}
        leftSection={<Icon name={look.icon} size={14} />}
      >
        {tOr(`status.${status}`, status)}
      </Badge>
    </span>
  );
}
