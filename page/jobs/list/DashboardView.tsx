// The dashboard at `/`: counters over the user's jobs and the worker pool, and the newest jobs.
import { Button, Card, Group, Text, Title } from '@mantine/core';
import type { ReactNode } from 'react';
import { useNavigate } from 'react-router-dom';
import { Icon } from '../../kit/icons';
import { PageContainer } from '../../kit/PageContainer';
import { PageHeader } from '../../kit/PageHeader';
import { useTexts } from '../../i18n/useTexts';
import { useWorkers } from '../../workers';
import { useNow } from '../../kit/useNow';
import { useJobs } from '../queries';
import { EmptyState } from '../../kit/EmptyState';
import { LoadFailure, LoadingCard } from '../../kit/LoadStates';
import { combinedPhase, firstError } from '../../kit/loadPhase';
import { dashboardCounters } from './filters';
import { JobTable } from './JobTable';
import type { Job, Worker } from '../../data/rows';

const RECENT_JOBS = 8;

type Tone = 'primary' | 'success' | 'alarm' | 'neutral';

interface TileProps {
  id: string;
  label: string;
  value: ReactNode;
  caption: string;
  icon: ReactNode;
  tone: Tone;
  onOpen: () => void;
}

function KpiTile({ id, label, value, caption, icon, tone, onOpen }: TileProps) {
  return (
    <button type="button" id={id} className={`ys-kpi ys-kpi--${tone}`} onClick={onOpen}>
      <Group justify="space-between" wrap="nowrap">
        <Text size="sm" c="dimmed">
          {label}
        </Text>
        {icon}
      </Group>
      <span className="ys-kpi__value">{value}</span>
      <Text size="xs" c="dimmed" className="ys-kpi__caption">
        {caption}
      </Text>
    </button>
  );
}

export function DashboardView() {
  const { t } = useTexts();
  const navigate = useNavigate();
  const jobsQuery = useJobs();
  const workersQuery = useWorkers();
  const queries = [jobsQuery, workersQuery];
  const phase = combinedPhase(queries);

  return (
    <PageContainer id="view-dashboard">
      <PageHeader
        title={t('dashboard.title')}
        subtitle={t('dashboard.subtitle')}
        actions={
          <Button
            id="dash-new-job-btn"
            leftSection={<Icon name="add-circle" />}
            onClick={() => navigate('/jobs/new')}
          >
            {t('nav.newJob')}
          </Button>
        }
      />
      {phase === 'ready' && (
        <DashboardBody jobs={jobsQuery.data ?? []} workers={workersQuery.data ?? []} />
      )}
      {phase === 'loading' && <LoadingCard id="dash-loading" />}
      {phase === 'failed' && (
        <Card withBorder>
          <LoadFailure
            id="dash-load-failed"
            retryId="dash-retry-btn"
            error={firstError(queries)}
            onRetry={() => {
              for (const query of queries) if (query.isError) void query.refetch();
            }}
          />
        </Card>
      )}
    </PageContainer>
  );
}

function DashboardBody({ jobs, workers }: { jobs: Job[]; workers: Worker[] }) {
  const { t } = useTexts();
  const navigate = useNavigate();
  const now = useNow();
  const counters = dashboardCounters(jobs, workers, now);
  const anyOnline = counters.workersOnline > 0;

  return (
    <>
      <div className="ys-kpi-grid">
        <KpiTile
          id="kpi-active"
          label={t('dashboard.active')}
          value={counters.active}
          caption={t('dashboard.activeCaption', {
            running: counters.running,
            queued: counters.queued,
          })}
          icon={<Icon name="play" />}
          tone="primary"
          onOpen={() => navigate('/jobs?filter=active')}
        />
        <KpiTile
          id="kpi-succeeded"
          label={t('dashboard.succeeded')}
          value={counters.succeeded}
          caption={t('dashboard.succeededCaption')}
          icon={<Icon name="check" />}
          tone="success"
          onOpen={() => navigate('/jobs?filter=succeeded')}
        />
        <KpiTile
          id="kpi-failed"
          label={t('dashboard.failed')}
          value={counters.failed}
          caption={t(counters.failed > 0 ? 'dashboard.failedCaption' : 'dashboard.noFailures')}
          icon={<Icon name="error" />}
          tone={counters.failed > 0 ? 'alarm' : 'neutral'}
          onOpen={() => navigate('/jobs?filter=failed')}
        />
        <KpiTile
          id="kpi-workers"
          label={t('dashboard.workersOnline')}
          value={`${counters.workersOnline} / ${counters.workersTotal}`}
          caption={
            anyOnline
              ? t('dashboard.workersIdle', { count: counters.workersIdle })
              : t('dashboard.noWorkers')
          }
          icon={<Icon name="project-server" />}
          tone={anyOnline ? 'primary' : 'neutral'}
          onOpen={() => navigate('/workers')}
        />
      </div>
      <Card withBorder id="dash-recent-jobs">
        <Group justify="space-between" mb="sm">
          <Title order={4}>{t('dashboard.recentJobs')}</Title>
          {jobs.length > 0 && (
            <Button variant="subtle" size="compact-sm" onClick={() => navigate('/jobs')}>
              {`${t('dashboard.viewAll')} (${jobs.length})`}
            </Button>
          )}
        </Group>
        {jobs.length > 0 ? (
          <JobTable jobs={jobs.slice(0, RECENT_JOBS)} />
        ) : (
          <EmptyState
            id="dash-empty"
            icon={<Icon name="document" size={40} />}
            title={t('jobs.empty')}
            sub={t('jobs.emptySub')}
            action={{ label: t('nav.newJob'), onClick: () => navigate('/jobs/new') }}
          />
        )}
      </Card>
    </>
  );
}

export default DashboardView;
