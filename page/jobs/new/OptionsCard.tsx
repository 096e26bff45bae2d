// The side card of the new-job form: report language, worker, engine, effort, priority and
// the send buttons.
import { Alert, Box, Button, Card, Divider, Select, Stack, Text, Title } from '@mantine/core';
import { Icon } from '../../kit/icons';
import { effortLabel } from '../../i18n/format';
import { useTexts } from '../../i18n/useTexts';
import { engineDisplayName } from '../../data/engines';
import type { Worker } from '../../data/rows';
import { effectiveWorkerStatus } from '../../data/workerStatus';
import { EngineUsagePanel, usableEngines, type WorkerAccountMap } from '../../workers';
import { ANY_WORKER, type EffortChoices, type SendBlocker } from './rules';

const IS_APPLE = /Mac|iPhone|iPad/i.test(
  typeof navigator === 'undefined' ? '' : navigator.platform || navigator.userAgent,
);

export interface OptionsCardProps {
  isAgentJob: boolean;
  reportLocale: 'zh-CN' | 'en';
  onReportLocale: (value: 'zh-CN' | 'en') => void;
  offered: Worker[];
  worker: Worker | null;
  onWorker: (value: string) => void;
  engine: string | null;
  onEngine: (value: string) => void;
  efforts: EffortChoices;
  effort: string | null;
  onEffort: (value: string) => void;
  priority: string;
  onPriority: (value: string) => void;
  accounts?: WorkerAccountMap;
  now: number;
  busy: boolean;
  /** What keeps the job from being sent; the buttons say it to assistive technology too. */
  blocker: SendBlocker | null;
  onSend: (submit: boolean) => void;
}

const SEND_HINT_ID = 'new-job-send-hint';
const NO_ENGINE_ID = 'new-job-no-engine';

export function OptionsCard(props: OptionsCardProps) {
  const { t } = useTexts();
  const { worker, engine, busy, now } = props;
  const usable = worker ? usableEngines(worker) : [];
  // A disabled button says why: the missing input under the buttons, or the worker's warning.
  const hint =
    props.blocker === 'needsFiles'
      ? t('newJob.needsFiles')
      : props.blocker === 'needsTask'
        ? t('newJob.needsTask')
        : null;
  const why = hint ? SEND_HINT_ID : props.blocker === 'noEngine' ? NO_ENGINE_ID : undefined;
  const workerHint =
    props.offered.length === 0
      ? t('newJob.noWorkers')
      : worker && effectiveWorkerStatus(worker, now) === 'offline'
        ? t('newJob.workerOffline')
        : worker
          ? t('newJob.workerChosen')
          : t('newJob.workerAnyHelp');

  const workerOptions = [
    { value: ANY_WORKER, label: t('newJob.workerAny') },
    ...props.offered.map((candidate) => ({
      value: candidate.id,
      label: [
        candidate.name,
        t(`workerStatus.${effectiveWorkerStatus(candidate, now)}`),
        ...(usableEngines(candidate).length === 0 ? [t('newJob.workerNoEngines')] : []),
      ].join(' · '),
    })),
  ];

  return (
    <Card withBorder id="new-job-options">
      <Title order={4} mb="sm">
        {t('newJob.options')}
      </Title>
      <Stack gap="md">
        {props.isAgentJob && (
          <Select
            id="new-job-report-locale"
            label={t('newJob.reportLanguage')}
            data={[
              { value: 'zh-CN', label: '简体中文' },
              { value: 'en', label: 'English' },
            ]}
            value={props.reportLocale}
            onChange={(value) => value && props.onReportLocale(value as 'zh-CN' | 'en')}
            allowDeselect={false}
            disabled={busy}
          />
        )}
        <Select
          id="new-job-worker"
          label={t('newJob.worker')}
          description={workerHint}
          inputWrapperOrder={['label', 'input', 'description']}
          data={workerOptions}
          value={worker?.id ?? ANY_WORKER}
          onChange={(value) => props.onWorker(value ?? ANY_WORKER)}
          allowDeselect={false}
          disabled={busy}
        />
        {worker &&
          (usable.length === 0 ? (
            <Alert id={NO_ENGINE_ID} color="yellow" variant="light">
              {t('newJob.noUsableEngine')}
            </Alert>
          ) : (
            <Select
              id="new-job-engine"
              label={t('newJob.engine')}
              description={t('newJob.engineHelp')}
              inputWrapperOrder={['label', 'input', 'description']}
              data={usable.map((id) => ({
                value: id,
                label: `${engineDisplayName(id)} · ${
                  worker.engine_status?.[id]?.subscription?.label || t('newJob.planNotReported')
                }`,
              }))}
              value={engine}
              onChange={(value) => value && props.onEngine(value)}
              allowDeselect={false}
              disabled={busy}
            />
          ))}
        {engine && (
          <Select
            id="new-job-effort"
            label={t('newJob.effort')}
            description={
              props.efforts.reportedByWorker
                ? t('newJob.effortEngineHelp', { engine: engineDisplayName(engine) })
                : t('newJob.effortGenericHelp')
            }
            inputWrapperOrder={['label', 'input', 'description']}
            data={props.efforts.options.map((option) => ({
              value: option.value,
              label: effortLabel(option.value, option.name),
            }))}
            value={props.effort}
            onChange={(value) => value && props.onEffort(value)}
            allowDeselect={false}
            disabled={busy}
          />
        )}
        {worker && (
          <Box id="new-job-subscription">
            <Text size="sm" fw={500} mb={4}>
              {t('newJob.subscription')}
            </Text>
            <EngineUsagePanel
              worker={worker}
              accounts={props.accounts}
              mode="compact"
              only={engine}
            />
          </Box>
        )}
        <Select
          id="new-job-priority"
          label={t('newJob.priority')}
          data={[
            { value: '-1', label: t('newJob.priorityLow') },
            { value: '0', label: t('newJob.priorityNormal') },
            { value: '1', label: t('newJob.priorityHigh') },
          ]}
          value={props.priority}
          onChange={(value) => value && props.onPriority(value)}
          allowDeselect={false}
          disabled={busy}
        />
        <Divider />
        <Button
          id="new-job-submit-btn"
          leftSection={<Icon name="rocket" />}
          loading={busy}
          disabled={props.blocker !== null}
          aria-describedby={why}
          onClick={() => props.onSend(true)}
        >
          {t('newJob.submit')}
        </Button>
        <Button
          id="new-job-draft-btn"
          variant="default"
          disabled={props.blocker !== null}
          aria-describedby={why}
          onClick={() => props.onSend(false)}
        >
          {t('newJob.saveDraft')}
        </Button>
        {hint && (
          <Text size="xs" c="dimmed" ta="center" id={SEND_HINT_ID}>
            {hint}
          </Text>
        )}
        <Text size="xs" c="dimmed" ta="center">
          {`${t('newJob.shortcut')} ${IS_APPLE ? '⌘ Enter' : 'Ctrl Enter'}`}
        </Text>
      </Stack>
    </Card>
  );
}
