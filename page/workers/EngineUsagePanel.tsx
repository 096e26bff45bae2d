// Subscription and usage of a worker's engines: compact (one engine, in the new-job form) or
// as collapsible rows (the workers view).
import { Badge, Group, Progress, Stack, Text, Tooltip, UnstyledButton } from '@mantine/core';
import { useState } from 'react';
import { formatAgo, formatDateTime, formatRelative } from '../i18n/format';
import { useTexts } from '../i18n/useTexts';
import { engineDisplayName } from '../data/engines';
import {
  accountLine,
  enginesInRowOrder,
  isEngineLoggedOut,
  limitLabel,
  topLimit,
  usageLevel,
  workerAccountKey,
  type UsageLevel,
  type WorkerAccountMap,
} from './rules';
import type { EngineStatus, Worker } from '../data/rows';
import { Icon } from '../kit/icons';

const LEVEL_COLORS: Record<UsageLevel, string> = {
  error: 'red',
  warning: 'yellow',
  default: 'brand',
};

export type EngineUsagePanelProps =
  | { worker: Worker; accounts?: WorkerAccountMap; mode: 'rows' }
  | { worker: Worker; accounts?: WorkerAccountMap; mode: 'compact'; only: string | null };

export function usageBlockId(workerId: string, engine: string): string {
  return `worker-usage-${workerId}-${engine}`;
}

function PlanBadge({
  status,
  loggedOut,
  tooltip,
}: {
  status?: EngineStatus;
  loggedOut: boolean;
  tooltip?: string;
}) {
  const { t } = useTexts();
  const badge = loggedOut ? (
    <Badge variant="outline" color="yellow" className="ys-plan-badge">
      {t('workers.loggedOut')}
    </Badge>
  ) : (
    <Badge variant="light" color="gray" className="ys-plan-badge">
      {status?.subscription?.label || t('workers.notReported')}
    </Badge>
  );
  return tooltip ? <Tooltip label={tooltip}>{badge}</Tooltip> : badge;
}

function EngineDetails({
  status,
  loggedOut,
  account,
  id,
}: {
  status?: EngineStatus;
  loggedOut: boolean;
  account: string;
  id?: string;
}) {
  const { t } = useTexts();
  const limits = status?.limits ?? [];
  return (
    <Stack gap={6} id={id} className="ys-engine-details">
      {account && (
        <Text size="xs" className="ys-engine-account">
          {account}
        </Text>
      )}
      {loggedOut ? (
        <Text size="xs" c="dimmed">
          {t('workers.loggedOutHint')}
        </Text>
      ) : limits.length > 0 ? (
        limits.map((limit, index) => (
          <div key={`${limit.id}-${index}`} className="ys-usage-limit">
            <Group justify="space-between" gap="xs">
              <Text size="xs">{limitLabel(limit, t)}</Text>
              <Text size="xs" className="ys-usage-limit__percent">
                {`${Math.round(limit.used_percent)}%`}
              </Text>
            </Group>
            <Progress
              value={Math.min(100, limit.used_percent)}
              color={LEVEL_COLORS[usageLevel(limit.used_percent)]}
              data-level={usageLevel(limit.used_percent)}
              size="sm"
              aria-label={limitLabel(limit, t)}
            />
            {limit.resets_at && (
              <Tooltip label={formatDateTime(limit.resets_at)}>
                <Text size="xs" c="dimmed">
                  {t('workers.limitResets', { when: formatRelative(limit.resets_at) })}
                </Text>
              </Tooltip>
            )}
          </div>
        ))
      ) : status ? (
        <Text size="xs" c="dimmed">
          {t('workers.limitsNotReported')}
        </Text>
      ) : (
        <Text size="xs" c="dimmed">
          {t('workers.usageUnknown')}
        </Text>
      )}
      {status && (
        <Text size="xs" c="dimmed">
          {t('workers.usageChecked', { when: formatAgo(status.checked_at) })}
        </Text>
      )}
    </Stack>
  );
}

function EngineRow({
  worker,
  engine,
  account,
  startOpen,
}: {
  worker: Worker;
  engine: string;
  account: string;
  startOpen: boolean;
}) {
  const { t } = useTexts();
  const [open, setOpen] = useState(startOpen);
  const status = worker.engine_status?.[engine];
  const loggedOut = isEngineLoggedOut(worker, engine);
  const blockId = usageBlockId(worker.id, engine);
  const detailsId = `${blockId}-details`;
  const top = topLimit(status?.limits ?? []);
  return (
    <div id={blockId} className="ys-engine-row">
      <UnstyledButton
        className="ys-engine-row__toggle"
        aria-expanded={open}
        aria-controls={detailsId}
        onClick={() => setOpen((value) => !value)}
      >
        <Group gap="xs" wrap="nowrap">
          <Icon name={open ? 'chevron-down' : 'chevron-right'} size={14} />
          <Text size="sm" c={loggedOut ? 'dimmed' : undefined} className="ys-engine-row__label">
            {engineDisplayName(engine)}
          </Text>
          <PlanBadge status={status} loggedOut={loggedOut} />
        </Group>
      </UnstyledButton>
      {!open && top && (
        <Tooltip label={limitLabel(top, t)}>
          <Group gap="xs" wrap="nowrap" className="ys-engine-row__summary">
            <Progress
              value={Math.min(100, top.used_percent)}
              color={LEVEL_COLORS[usageLevel(top.used_percent)]}
              data-level={usageLevel(top.used_percent)}
              size="xs"
              w={60}
              aria-label={limitLabel(top, t)}
            />
            <Text size="xs" c="dimmed">
              {t('workers.topLimit', {
                label: limitLabel(top, t),
                percent: Math.round(top.used_percent),
              })}
            </Text>
          </Group>
        </Tooltip>
      )}
      {open && (
        <EngineDetails id={detailsId} status={status} loggedOut={loggedOut} account={account} />
      )}
    </div>
  );
}

export function EngineUsagePanel(props: EngineUsagePanelProps) {
  const { worker, accounts } = props;
  const engines =
    props.mode === 'compact'
      ? (worker.engines ?? []).filter((engine) => props.only !== null && engine === props.only)
      : enginesInRowOrder(worker);
  const account = (engine: string) => accountLine(accounts?.[workerAccountKey(worker.id, engine)]);

  if (props.mode === 'compact') {
    return (
      <Stack gap="sm" className="ys-engine-usage ys-engine-usage--compact">
        {engines.map((engine) => {
          const status = worker.engine_status?.[engine];
          const loggedOut = isEngineLoggedOut(worker, engine);
          return (
            <div key={engine} id={usageBlockId(worker.id, engine)}>
              <Group gap="xs" mb={4}>
                <Text size="sm" fw={500}>
                  {engineDisplayName(engine)}
                </Text>
                <PlanBadge
                  status={status}
                  loggedOut={loggedOut}
                  tooltip={account(engine) || undefined}
                />
              </Group>
              <EngineDetails status={status} loggedOut={loggedOut} account={account(engine)} />
            </div>
          );
        })}
      </Stack>
    );
  }

  return (
    <Stack gap="xs" className="ys-engine-usage ys-engine-usage--rows">
      {engines.map((engine) => (
        <EngineRow
          key={engine}
          worker={worker}
          engine={engine}
          account={account(engine)}
          startOpen={(worker.engines ?? []).length === 1}
        />
      ))}
    </Stack>
  );
}
