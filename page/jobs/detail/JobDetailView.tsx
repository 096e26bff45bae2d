// The view at /jobs/:id: one job followed live, with its actions, tabs, timeline, result,
// instructions, files and the viewer tabs of opened files.
import { Button, Stack } from '@mantine/core';
import { useAtomValue } from 'jotai';
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { useNavigate, useParams } from 'react-router-dom';
import { LoadFailure, ViewLoading } from '../../kit/LoadStates';
import { loadPhase, partLoad } from '../../kit/loadPhase';
import { PageContainer } from '../../kit/PageContainer';
import { PageHeader } from '../../kit/PageHeader';
import { StatusPill } from '../../kit/StatusPill';
import { isActiveStatus } from '../../data/jobStatus';
import { isAdminAtom } from '../../data/session';
import { hasText, t as lookUp } from '../../i18n/i18n';
import { useTexts } from '../../i18n/useTexts';
import { Icon } from '../../kit/icons';
import { onTabListKeyDown } from '../../kit/tabListKeys';
import {
  browseTab,
  closeViewerTab,
  emptyViewerTabs,
  entryTab,
  fileTabKey,
  openViewerTab,
  selectTab,
  viewTab,
  ViewerTabButton,
  ViewerTabPanel,
  visibleViewerTabs,
  type ArchiveEntry,
  type ViewerTabsState,
} from '../../viewers';
import { useBuiltinAgentLookup, useWorkerLookup } from '../../workers';
import { useJob, useJobArtifacts, useJobEvents, useListedJobTitle } from '../queries';
import type { Job, JobArtifact, JobEvent } from '../../data/rows';
import { useJobChannel } from '../useJobChannel';
import { jobErrorText } from './eventTexts';
import { effectiveTab, fixedTabs, jobHasResult, splitArtifacts, type FixedTab } from './jobDerived';
import { JobActions } from './JobActions';
import { jobListPath, jobListQueryAtom } from '../list/listMemory';
import { InstructionsPanel, ResultPanel, TimelinePanel } from './MainPanels';
import { InputsCard, OutputsCard, OverviewCard } from './SideColumn';
import './jobDetail.css';

const NO_EVENTS: JobEvent[] = [];
const NO_ARTIFACTS: JobArtifact[] = [];

export default function JobDetailView() {
  const { id = '' } = useParams();
  useJobChannel(id || null);
  const jobQuery = useJob(id);
  const { t } = useTexts();
  const navigate = useNavigate();
  const listPath = jobListPath(useAtomValue(jobListQueryAtom));
  const listedTitle = useListedJobTitle(id);
  const phase = loadPhase(jobQuery);

  // A Retry after a failed load shows the loading look again, never "not found" meanwhile.
  if (phase === 'loading') {
    return (
      <PageContainer className="ys-job-loading">
        <ViewLoading
          id="job-loading"
          header={<PageHeader title={listedTitle ?? ''} onBack={() => void navigate(listPath)} />}
        />
      </PageContainer>
    );
  }
  if (phase === 'failed') {
    return (
      <PageContainer className="ys-job-load-failed">
        <PageHeader title={listedTitle ?? ''} onBack={() => void navigate(listPath)} />
        <LoadFailure
          id="job-load-failed"
          retryId="job-retry-btn"
          error={jobQuery.error}
          onRetry={() => void jobQuery.refetch()}
        />
      </PageContainer>
    );
  }
  if (!jobQuery.data) {
    return (
      <PageContainer className="ys-job-not-found">
        <PageHeader title={t('job.notFound')} onBack={() => void navigate(listPath)} />
        <Button
          id="job-back-btn"
          variant="default"
          leftSection={<Icon name="arrow-left" size={16} />}
          onClick={() => void navigate(listPath)}
        >
          {t('job.back')}
        </Button>
      </PageContainer>
    );
  }
  return <JobDetail job={jobQuery.data} onBack={() => void navigate(listPath)} />;
}

function JobDetail({ job, onBack }: { job: Job; onBack: () => void }) {
  const { t } = useTexts();
  const isAdmin = useAtomValue(isAdminAtom);
  const agents = useBuiltinAgentLookup();
  const workers = useWorkerLookup();
  const eventsQuery = useJobEvents(job.id);
  const artifactsQuery = useJobArtifacts(job.id);
  const events = eventsQuery.data ?? NO_EVENTS;
  const artifacts = artifactsQuery.data ?? NO_ARTIFACTS;
  const eventsLoad = partLoad(eventsQuery);
  const filesLoad = partLoad(artifactsQuery);
  const { inputs, outputs } = useMemo(() => splitArtifacts(artifacts), [artifacts]);
  const [tabs, setTabs] = useState<ViewerTabsState>(emptyViewerTabs);

  const artifactsById = useMemo(() => new Map(artifacts.map((a) => [a.id, a])), [artifacts]);
  const shownTabs = useMemo(
    () => visibleViewerTabs(tabs.tabs, new Set(artifactsById.keys())),
    [tabs.tabs, artifactsById],
  );
  const shownKeys = useMemo(() => new Set(shownTabs.map(fileTabKey)), [shownTabs]);
  const current = effectiveTab(tabs.selected, job, outputs, shownKeys);
  const panelRef = useRef<HTMLDivElement>(null);
  // Another tab opens at its top; this runs before the timeline's own scrolling to its end.
  useLayoutEffect(() => {
    panelRef.current?.scrollTo?.({ top: 0 });
  }, [current]);
  const live = isActiveStatus(job.status);
  const hasResult = jobHasResult(job, outputs);
  const errorText = jobErrorText(job, events, { t: lookUp, exists: hasText });

  const open = useCallback(
    (artifact: JobArtifact) => setTabs((s) => openViewerTab(s, viewTab(artifact.id))),
    [],
  );
  const browse = useCallback(
    (artifact: JobArtifact) => setTabs((s) => openViewerTab(s, browseTab(artifact.id))),
    [],
  );
  const openEntry = useCallback(
    (artifact: JobArtifact, entry: ArchiveEntry, index: number) =>
      setTabs((s) => openViewerTab(s, entryTab(artifact.id, entry, index))),
    [],
  );
  const select = useCallback((key: string) => setTabs((s) => selectTab(s, key)), []);
  const tabListRef = useRef<HTMLDivElement>(null);
  const close = useCallback((key: string) => {
    setTabs((s) => closeViewerTab(s, key));
    // The closed tab (or its close button) held the focus: it goes to the tab shown instead,
    // not to the top of the document.
    requestAnimationFrame(() => {
      const list = tabListRef.current;
      const focus = document.activeElement;
      if (!list || (focus && focus !== document.body && !list.contains(focus))) return;
      list.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]')?.focus();
    });
  }, []);

  const tabLabels: Record<FixedTab, string> = {
    result: t('job.result'),
    timeline: t('job.timeline'),
    instructions: t('job.instructions'),
  };

  return (
    <PageContainer className="ys-job-page">
      <div className="ys-job-detail" data-job-id={job.id}>
        <PageHeader
          title={job.title}
          onBack={onBack}
          inline={<StatusPill status={job.status} />}
          actions={
            <JobActions
              job={job}
              isAdmin={isAdmin}
              onRerun={() => setTabs((s) => selectTab(s, null))}
            />
          }
        />
        <div className="ys-job-detail__grid">
          <div className="ys-job-detail__main">
            <div role="tablist" className="ys-tabs" ref={tabListRef} onKeyDown={onTabListKeyDown}>
              {fixedTabs(job).map((tab) => (
                <div key={tab} className={`ys-tab${current === tab ? ' ys-tab--selected' : ''}`}>
                  <button
                    type="button"
                    id={`job-tab-${tab}`}
                    role="tab"
                    aria-selected={current === tab}
                    tabIndex={current === tab ? 0 : -1}
                    className="ys-tab__button"
                    onClick={() => select(tab)}
                  >
                    {tabLabels[tab]}
                  </button>
                </div>
              ))}
              {shownTabs.map((tab) => (
                <ViewerTabButton
                  key={tab.key}
                  tab={tab}
                  artifact={artifactsById.get(tab.artifactId)!}
                  selected={current === fileTabKey(tab)}
                  onSelect={select}
                  onClose={close}
                />
              ))}
            </div>
            <Stack gap="md" className="ys-job-detail__panel" ref={panelRef}>
              {current === 'timeline' && (
                <TimelinePanel job={job} events={events} eventsLoad={eventsLoad} live={live} />
              )}
              {current === 'instructions' && <InstructionsPanel job={job} />}
              {current === 'result' && (
                <ResultPanel job={job} errorText={errorText} hasResult={hasResult} />
              )}
              {shownTabs.map((tab) => (
                <ViewerTabPanel
                  key={tab.key}
                  tab={tab}
                  artifact={artifactsById.get(tab.artifactId)!}
                  hidden={current !== fileTabKey(tab)}
                  onOpenEntry={openEntry}
                />
              ))}
            </Stack>
          </div>
          <Stack gap="md" className="ys-job-detail__side">
            <OverviewCard job={job} agents={agents} workers={workers} />
            <OutputsCard
              job={job}
              outputs={outputs}
              filesLoad={filesLoad}
              onOpen={open}
              onBrowse={browse}
            />
            <InputsCard inputs={inputs} filesLoad={filesLoad} onOpen={open} onBrowse={browse} />
          </Stack>
        </div>
      </div>
    </PageContainer>
  );
}
