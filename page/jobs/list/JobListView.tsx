// The job list at `/jobs`: status chips with counts, a search, a refresh and the job table.
import { ActionIcon, Button, Card, Chip, Group, TextInput, Title } from '@mantine/core';
import { useAtom, useSetAtom } from 'jotai';
import { useEffect, useMemo } from 'react';
import { useLocation, useNavigate, useSearchParams } from 'react-router-dom';
import { Icon } from '../../kit/icons';
import { PageContainer } from '../../kit/PageContainer';
import { PageHeader } from '../../kit/PageHeader';
import { useRefreshAction } from '../../kit/refreshAction';
import { useTexts } from '../../i18n/useTexts';
import { useJobs } from '../queries';
import { EmptyState } from '../../kit/EmptyState';
import { LoadFailure, LoadingRows } from '../../kit/LoadStates';
import { loadPhase } from '../../kit/loadPhase';
import { jobListQueryAtom, jobSearchAtom } from './listMemory';
import {
  filterCounts,
  filterLabelKey,
  parseFilter,
  shownFilters,
  visibleJobs,
  type JobFilter,
} from './filters';
import { JobTable } from './JobTable';

export function JobListView() {
  const { t } = useTexts();
  const navigate = useNavigate();
  const [params, setParams] = useSearchParams();
  const { search: query } = useLocation();
  const [search, setSearch] = useAtom(jobSearchAtom);
  const rememberQuery = useSetAtom(jobListQueryAtom);
  const filter = parseFilter(params.get('filter'));
  const jobsQuery = useJobs();
  const jobs = jobsQuery.data;
  const phase = loadPhase(jobsQuery);

  useEffect(() => rememberQuery(query), [query, rememberQuery]);

  const counts = useMemo(() => filterCounts(jobs ?? []), [jobs]);
  const shown = useMemo(() => visibleJobs(jobs ?? [], filter, search), [jobs, filter, search]);

  // A refetch answers with the query result; the refresh action reports its `error`.
  const { busy, refresh } = useRefreshAction(() => jobsQuery.refetch());

  const chooseFilter = (next: JobFilter) => {
    setParams(
      (current) => {
        const updated = new URLSearchParams(current);
        if (next === 'all') updated.delete('filter');
        else updated.set('filter', next);
        return updated;
      },
      { replace: true },
    );
  };

  const newJob = () => navigate('/jobs/new');
  const hasJobs = (jobs ?? []).length > 0;

  return (
    <PageContainer id="view-jobs">
      <PageHeader
        title={t('jobs.title')}
        subtitle={t('jobs.subtitle')}
        actions={
          <Button id="jobs-new-btn" leftSection={<Icon name="add-circle" />} onClick={newJob}>
            {t('nav.newJob')}
          </Button>
        }
      />
      <div className="ys-job-toolbar">
        <Group gap="xs" role="group" aria-label={t('jobs.filter')} id="jobs-filters">
          {phase === 'ready' &&
            shownFilters(counts, filter).map((chip) => (
              <Chip
                key={chip}
                id={`jobs-filter-${chip}`}
                checked={chip === filter}
                variant={chip === filter ? 'filled' : 'outline'}
                onChange={() => chooseFilter(chip)}
              >
                {`${t(filterLabelKey(chip))} (${counts[chip]})`}
              </Chip>
            ))}
        </Group>
        <Group gap="xs" wrap="nowrap">
          <TextInput
            id="jobs-search-input"
            value={search}
            onChange={(event) => setSearch(event.currentTarget.value)}
            placeholder={t('jobs.search')}
            aria-label={t('jobs.search')}
            leftSection={<Icon name="search" size={16} />}
            // wide enough for the whole placeholder in either language
            w="22rem"
          />
          <ActionIcon
            id="jobs-refresh-btn"
            variant="default"
            size="lg"
            title={t('jobs.refresh')}
            aria-label={t('jobs.refresh')}
            loading={busy}
            aria-busy={busy}
            onClick={() => void refresh()}
          >
            <Icon name="refresh" />
          </ActionIcon>
        </Group>
      </div>
      <Card withBorder id="jobs-card">
        <Title order={4} mb="sm" id="jobs-card-title">
          {phase === 'ready'
            ? `${t(filterLabelKey(filter))} (${shown.length})`
            : t(filterLabelKey(filter))}
        </Title>
        {phase === 'loading' ? (
          <LoadingRows id="jobs-loading" />
        ) : phase === 'failed' ? (
          <LoadFailure
            id="jobs-load-failed"
            retryId="jobs-retry-btn"
            error={jobsQuery.error}
            onRetry={() => void jobsQuery.refetch()}
          />
        ) : shown.length > 0 ? (
          <JobTable jobs={shown} />
        ) : hasJobs ? (
          <EmptyState
            id="jobs-no-matches"
            icon={<Icon name="search" size={40} />}
            title={t('jobs.noMatches')}
            sub={t('jobs.noMatchesSub')}
            action={{
              label: t('jobs.clearSearch'),
              onClick: () => {
                setSearch('');
                chooseFilter('all');
              },
            }}
          />
        ) : (
          <EmptyState
            id="jobs-empty"
            icon={<Icon name="document" size={40} />}
            title={t('jobs.empty')}
            sub={t('jobs.emptySub')}
            action={{ label: t('nav.newJob'), onClick: newJob }}
          />
        )}
      </Card>
    </PageContainer>
  );
}

export default JobListView;
