// The new-job form at `/jobs/new`: pick an agent, add files, choose where and how it runs,
// then submit it or save it as a draft.
import { Alert, Card, Stack, TextInput, Textarea } from '@mantine/core';
import { useAtomValue } from 'jotai';
import { useMemo, useState, type KeyboardEvent } from 'react';
import { useNavigate, useSearchParams } from 'react-router-dom';
import { isAdminAtom } from '../../data/session';
import { ErrorText, LoadFailure, ViewLoading } from '../../kit/LoadStates';
import { combinedPhase, firstError } from '../../kit/loadPhase';
import { PageContainer } from '../../kit/PageContainer';
import { PageHeader } from '../../kit/PageHeader';
import { showToast } from '../../kit/toasts';
import { useTexts } from '../../i18n/useTexts';
import { useBuiltinAgents, useWorkerAccounts, useWorkers } from '../../workers';
import { useNow } from '../../kit/useNow';
import { useCreateJob } from '../mutations';
import { AgentPicker } from './AgentPicker';
import { FileField } from './FileField';
import './newJob.css';
import { OptionsCard } from './OptionsCard';
import {
  addFiles,
  ANY_WORKER,
  automaticTitle,
  chosenWorker,
  CUSTOM_AGENT,
  effortChoices,
  effortSent,
  enabledAgents,
  engineInEffect,
  jobOptions,
  jobTitle,
  keepAcceptedFiles,
  offeredWorkers,
  parsePriority,
  selectedAgentId,
  selectedEffort,
  sendBlocker,
} from './rules';

export function NewJobView() {
  const { t, language } = useTexts();
  const navigate = useNavigate();
  const isAdmin = useAtomValue(isAdminAtom);
  const [params, setParams] = useSearchParams();
  const agentsQuery = useBuiltinAgents();
  const workersQuery = useWorkers();
  const workers = workersQuery.data;
  const accounts = useWorkerAccounts().data;
  const now = useNow();
  const create = useCreateJob();

  const [title, setTitle] = useState('');
  const [instructions, setInstructions] = useState('');
  const [files, setFiles] = useState<File[]>([]);
  const [workerChoice, setWorkerChoice] = useState(ANY_WORKER);
  const [enginePick, setEnginePick] = useState<string | null>(null);
  const [effortPick, setEffortPick] = useState<string | null>(null);
  const [reportLocale, setReportLocale] = useState<'zh-CN' | 'en'>(
    language.startsWith('zh') ? 'zh-CN' : 'en',
  );
  const [priority, setPriority] = useState('0');
  const [uploading, setUploading] = useState<string | null>(null);
  // A text of the form's own, or a failure of sending to be described.
  const [error, setError] = useState<unknown>(null);

  const enabled = useMemo(() => enabledAgents(agentsQuery.data ?? []), [agentsQuery.data]);
  const selected = selectedAgentId(params.get('agent'), agentsQuery.data ?? [], isAdmin);
  const agent = enabled.find((candidate) => candidate.id === selected) ?? null;
  const offered = useMemo(() => offeredWorkers(workers ?? [], agent, now), [workers, agent, now]);
  const worker = chosenWorker(workerChoice, offered);
  const engine = engineInEffect(worker, enginePick);
  const efforts = effortChoices(worker, engine, agent);
  const effort = engine ? selectedEffort(efforts.options, effortPick, agent, worker, engine) : null;
  const autoTitle = automaticTitle(agent, files, language);
  const busy = create.isPending;
  const blocker = sendBlocker({
    busy,
    agent,
    worker,
    title,
    instructions,
    fileCount: files.length,
  });
  const canSend = blocker === null;

  const header = (
    <PageHeader
      title={t('newJob.title')}
      subtitle={t('newJob.subtitle')}
      onBack={() => navigate('/jobs')}
    />
  );

  // The form offers what these two lists hold: shown half-loaded it would offer only the
  // custom task and any worker, as if there were nothing else.
  const lists = [agentsQuery, workersQuery];
  const phase = combinedPhase(lists);
  if (phase !== 'ready') {
    return (
      <PageContainer id="view-new-job">
        {phase === 'loading' ? (
          <ViewLoading id="new-job-loading" header={header} />
        ) : (
          <>
            {header}
            <LoadFailure
              id="new-job-load-failed"
              retryId="new-job-retry-btn"
              error={firstError(lists)}
              onRetry={() => {
                for (const query of lists) if (query.isError) void query.refetch();
              }}
            />
          </>
        )}
      </PageContainer>
    );
  }

  if (selected === null) {
    return (
      <PageContainer id="view-new-job">
        {header}
        <Alert id="new-job-no-agents" color="blue" variant="light">
          {t('newJob.noAgents')}
        </Alert>
      </PageContainer>
    );
  }

  const chooseAgent = (agentId: string) => {
    const next = enabled.find((candidate) => candidate.id === agentId) ?? null;
    setError(null);
    setEffortPick(null);
    setFiles((current) => keepAcceptedFiles(current, next));
    setParams(
      (current) => {
        const updated = new URLSearchParams(current);
        updated.set('agent', agentId);
        return updated;
      },
      { replace: true },
    );
  };

  const onAddFiles = (incoming: File[]) => {
    const { rejected } = addFiles([], incoming, agent);
    setFiles((current) => addFiles(current, incoming, agent).files);
    if (rejected.length > 0) setError(t('newJob.unsupportedFiles', { names: rejected.join(', ') }));
  };

  const send = async (submit: boolean) => {
    if (!canSend) return;
    setError(null);
    try {
      const job = await create.mutateAsync({
        title: jobTitle(title, agent, autoTitle),
        instructions: agent ? '' : instructions.trim(),
        engine,
        targetWorkerId: worker?.id ?? null,
        builtinAgent: agent?.id ?? null,
        options: jobOptions(effortSent(engine, effort, agent), agent, reportLocale),
        priority: parsePriority(priority),
        files,
        submit,
        onProgress: (name) => setUploading(name),
      });
      setUploading(null);
      showToast({ type: 'success', message: t(submit ? 'newJob.success' : 'newJob.draftSaved') });
      navigate(`/jobs/${job.id}`);
    } catch (failure) {
      setUploading(null);
      setError(failure);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      void send(true);
    }
  };

  return (
    <PageContainer id="view-new-job">
      {header}
      <div onKeyDown={onKeyDown} id="new-job-form">
        <AgentPicker
          agents={enabled}
          selected={selected}
          isAdmin={isAdmin}
          disabled={busy}
          onSelect={chooseAgent}
        />
        {error !== null && (
          <Alert
            id="new-job-error"
            color="red"
            variant="light"
            withCloseButton
            onClose={() => setError(null)}
            mb="md"
          >
            {typeof error === 'string' ? error : <ErrorText error={error} />}
          </Alert>
        )}
        {uploading && (
          <Alert id="new-job-uploading" color="blue" variant="light" mb="md">
            {t('newJob.uploading', { name: uploading })}
          </Alert>
        )}
        <div className="ys-new-job-grid">
          <Card withBorder id="new-job-main">
            <Stack gap="md">
              <TextInput
                id="new-job-title"
                label={t('newJob.jobTitle')}
                withAsterisk={selected === CUSTOM_AGENT}
                placeholder={autoTitle || t('newJob.jobTitlePlaceholder')}
                description={agent ? t('newJob.titleOptional') : undefined}
                inputWrapperOrder={['label', 'input', 'description']}
                value={title}
                onChange={(event) => setTitle(event.currentTarget.value)}
                disabled={busy}
              />
              {!agent && (
                <Textarea
                  id="new-job-instructions"
                  label={t('newJob.instructions')}
                  withAsterisk
                  rows={8}
                  resize="vertical"
                  placeholder={t('newJob.instructionsPlaceholder')}
                  description={t('newJob.instructionsHelp')}
                  inputWrapperOrder={['label', 'input', 'description']}
                  value={instructions}
                  onChange={(event) => setInstructions(event.currentTarget.value)}
                  disabled={busy}
                />
              )}
              <FileField
                agent={agent}
                files={files}
                disabled={busy}
                onAdd={onAddFiles}
                onRemove={(index) => setFiles((current) => current.filter((_, i) => i !== index))}
              />
            </Stack>
          </Card>
          <OptionsCard
            isAgentJob={!!agent}
            reportLocale={reportLocale}
            onReportLocale={setReportLocale}
            offered={offered}
            worker={worker}
            onWorker={setWorkerChoice}
            engine={engine}
            onEngine={setEnginePick}
            efforts={efforts}
            effort={effort}
            onEffort={setEffortPick}
            priority={priority}
            onPriority={setPriority}
            accounts={accounts}
            now={now}
            busy={busy}
            blocker={blocker}
            onSend={(submit) => void send(submit)}
          />
        </div>
      </div>
    </PageContainer>
  );
}

export default NewJobView;
