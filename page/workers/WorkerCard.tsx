// One worker: status, version, platform, heartbeat, current job, engines and built-in agents.
import { Anchor, Badge, Card, Group, Table, Text } from '@mantine/core';
import type { ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { Icon } from '../kit/icons';
import { PILL_COLORS, type PillVariant } from '../kit/pillVariants';
import { formatAgo } from '../i18n/format';
import { useTexts } from '../i18n/useTexts';
import { AgentPills } from './AgentPills';
import { EngineUsagePanel } from './EngineUsagePanel';
import { platformLine, workerAgentIds } from './rules';
import type { BuiltinAgent, Worker, WorkerStatus } from '../data/rows';
import type { WorkerAccountMap } from './rules';

const STATUS_LOOK: Record<WorkerStatus, { variant: PillVariant; icon: ReactNode }> = {
  offline: { variant: 'neutral', icon: <Icon name="cancel" size={14} /> },
  idle: { variant: 'success', icon: <Icon name="check" size={14} /> },
  busy: { variant: 'primary', icon: <Icon name="play" size={14} /> },
  draining: { variant: 'warning', icon: <Icon name="clock" size={14} /> },
};

export function WorkerStatusPill({ status }: { status: WorkerStatus }) {
  const { t } = useTexts();
  const look = STATUS_LOOK[status];
  return (
    <Badge
      className={`ys-worker-status ys-worker-status--${status}`}
      variant="light"
      color={PILL_COLORS[look.variant]}
      leftSection={look.icon}
    >
      {t(`workerStatus.${status}`)}
    </Badge>
  );
}

interface WorkerCardProps {
  worker: Worker;
  status: WorkerStatus;
  accounts?: WorkerAccountMap;
  agents: Map<string, BuiltinAgent>;
}

export function WorkerCard({ worker, status, accounts, agents }: WorkerCardProps) {
  const { t } = useTexts();
  const navigate = useNavigate();
  const platform = platformLine(worker);
  const agentIds = workerAgentIds(worker) ?? [];
  const engines = worker.engines ?? [];
  const rows: [string, ReactNode][] = [[t('workers.version'), worker.version || '—']];
  if (platform) rows.push([t('workers.platform'), platform]);
  rows.push([t('workers.lastSeen'), formatAgo(worker.last_heartbeat_at)]);
  if (worker.current_job_id) {
    const jobId = worker.current_job_id;
    rows.push([
      t('workers.currentJob'),
      <Anchor
        component="button"
        type="button"
        size="sm"
        className="ys-worker-current-job"
        onClick={() => navigate(`/jobs/${jobId}`)}
      >
        {`${jobId.slice(0, 8)}…`}
      </Anchor>,
    ]);
  }

  return (
    <Card
      withBorder
      id={`worker-card-${worker.id}`}
      className={`ys-worker-card${status === 'offline' ? ' ys-worker-card--offline' : ''}`}
      data-status={status}
      tabIndex={-1}
    >
      <Group justify="space-between" wrap="nowrap" mb="sm">
        <Text fw={600} className="ys-worker-card__name">
          {worker.name}
        </Text>
        <WorkerStatusPill status={status} />
      </Group>
      <Table striped withRowBorders={false} mb="sm" className="ys-worker-card__facts">
        <Table.Tbody>
          {rows.map(([label, value]) => (
            <Table.Tr key={label}>
              <Table.Td c="dimmed" w="40%">
                {label}
              </Table.Td>
              <Table.Td>{value}</Table.Td>
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
      <Text size="sm" fw={500} mb={4}>
        {t('workers.enginesCount', { count: engines.length })}
      </Text>
      {engines.length > 0 ? (
        <EngineUsagePanel worker={worker} accounts={accounts} mode="rows" />
      ) : (
        <Text size="sm" c="dimmed">
          {t('workers.noEngines')}
        </Text>
      )}
      {agentIds.length > 0 && (
        <div style={{ marginTop: '0.75rem' }}>
          <AgentPills workerId={worker.id} agentIds={agentIds} lookup={agents} />
        </div>
      )}
    </Card>
  );
}
