// The workers view at `/workers`: every registered worker with its live status.
import { Button, Card, Tooltip } from '@mantine/core';
import { useMemo } from 'react';
import { Icon } from '../kit/icons';
import { PageContainer } from '../kit/PageContainer';
import { PageHeader } from '../kit/PageHeader';
import { useRefreshAction } from '../kit/refreshAction';
import { useTexts } from '../i18n/useTexts';
import { EmptyState } from '../kit/EmptyState';
import { LoadFailure, LoadingCard } from '../kit/LoadStates';
import { loadPhase } from '../kit/loadPhase';
import { useBuiltinAgentLookup, useWorkerAccounts, useWorkers } from './queries';
import { effectiveWorkerStatus } from '../data/workerStatus';
import { sortWorkersByStatus } from './rules';
import { useNow } from '../kit/useNow';
import { WorkerCard } from './WorkerCard';
import './workers.css';

export function WorkersView() {
  const { t } = useTexts();
  const workersQuery = useWorkers();
  const accounts = useWorkerAccounts().data;
  const agents = useBuiltinAgentLookup();
  const now = useNow();
  const { busy, refresh } = useRefreshAction(() => workersQuery.refetch());

  const workers = workersQuery.data;
  const phase = loadPhase(workersQuery);
  const sorted = useMemo(() => {
    const list = sortWorkersByStatus(workers ?? [], now);
    return list.map((worker) => ({ worker, status: effectiveWorkerStatus(worker, now) }));
  }, [workers, now]);
  const online = sorted.filter((entry) => entry.status !== 'offline').length;
  const busyCount = sorted.filter((entry) => entry.status === 'busy').length;

  return (
    <PageContainer id="view-workers">
      <PageHeader
        title={t('workers.title')}
        subtitle={
          sorted.length > 0
            ? t('workers.summary', { online, busy: busyCount, total: sorted.length })
            : t('workers.subtitle')
        }
        actions={
          <Tooltip label={t('jobs.refresh')}>
            <Button
              id="workers-refresh-btn"
              variant="default"
              aria-label={t('jobs.refresh')}
              leftSection={<Icon name="refresh" />}
              loading={busy}
              aria-busy={busy}
              onClick={() => void refresh()}
            >
              {t('jobs.refresh')}
            </Button>
          </Tooltip>
        }
      />
      {phase === 'loading' ? (
        <LoadingCard id="workers-loading" />
      ) : phase === 'failed' ? (
        <Card withBorder>
          <LoadFailure
            id="workers-load-failed"
            retryId="workers-retry-btn"
            error={workersQuery.error}
            onRetry={() => void workersQuery.refetch()}
          />
        </Card>
      ) : sorted.length === 0 ? (
        <Card withBorder>
          <EmptyState
            id="workers-empty"
            icon={<Icon name="project-server" size={48} />}
            title={t('workers.empty')}
            sub={t('workers.emptySub')}
          />
        </Card>
      ) : (
        <div className="ys-worker-grid">
          {sorted.map(({ worker, status }) => (
            <WorkerCard
              key={worker.id}
              worker={worker}
              status={status}
              accounts={accounts}
              agents={agents}
            />
          ))}
        </div>
      )}
    </PageContainer>
  );
}

export default WorkersView;
