// The pill that shows a job's status in every view.
import { Badge } from '@mantine/core';
import { tOr } from '../i18n/i18n';
import { useTexts } from '../i18n/useTexts';
import { Icon } from './icons';
import { PILL_COLORS } from './pillVariants';
import { statusAppearance } from './statusAppearance';

export function StatusPill({ status }: { status: string }) {
  useTexts();
  const look = statusAppearance(status).pill;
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
