// The side column of the job detail: overview, outputs and inputs.
import { Button, Card, Group, Table, Text, Title } from '@mantine/core';
import { useRef } from 'react';
import { effortLabel, formatDateTime, formatDuration } from '../../i18n/format';
import { localizedText } from '../../i18n/localizedText';
import { useTexts } from '../../i18n/useTexts';
import { ArtifactList } from '../../viewers';
import { Icon } from '../../kit/icons';
import { useFocusReturn } from '../../kit/focusReturn';
import { LoadGate } from '../../kit/LoadStates';
import type { PartLoad } from '../../kit/loadPhase';
import { engineDisplayName } from '../../data/engines';
import { isActiveStatus } from '../../data/jobStatus';
import type { BuiltinAgent, Job, JobArtifact, Worker } from '../../data/rows';
import { useDownloadAllOutputs } from './downloadAllOutputs';
import { priorityLabelKey } from './jobDerived';

export interface OverviewProps {
  job: Job;
  agents: Map<string, BuiltinAgent>;
  workers: Map<string, Worker>;
}

export function OverviewCard({ job, agents, workers }: OverviewProps) {
  const { t, language } = useTexts();
  // label, value, and whether the value is a time (kept on one line)
  const rows: [string, string, boolean?][] = [];
  const agentName = () => {
    if (job.builtin_agent === null) return t('newJob.customAgent');
    const agent = agents.get(job.builtin_agent);
    return localizedText(agent?.name, language) || job.builtin_agent;
  };
  rows.push([t('job.agent'), agentName()]);
  rows.push([t('job.engine'), job.engine ? engineDisplayName(job.engine) : t('job.engineAny')]);
  if (job.target_worker_id) {
    rows.push([
      t('job.targetWorker'),
      workers.get(job.target_worker_id)?.name ?? t('common.unknown'),
    ]);
  }
  if (job.options?.effort) rows.push([t('job.effort'), effortLabel(job.options.effort)]);
  if (job.builtin_agent !== null && job.options?.locale) {
    rows.push([t('job.reportLanguage'), job.options.locale === 'en' ? 'English' : '简体中文']);
  }
  rows.push([
    t('job.worker'),
    job.worker_id ? (workers.get(job.worker_id)?.name ?? t('common.unknown')) : '—',
  ]);
  rows.push([t('job.priority'), t(priorityLabelKey(job.priority))]);
  rows.push([t('job.created'), formatDateTime(job.created_at), true]);
  if (job.started_at) rows.push([t('job.started'), formatDateTime(job.started_at), true]);
  if (job.finished_at) rows.push([t('job.finished'), formatDateTime(job.finished_at), true]);
  rows.push([t('job.duration'), formatDuration(job.started_at, job.finished_at), true]);

  return (
    <Card withBorder className="ys-job-overview" id="job-overview">
      <Title order={4} mb="sm">
        {t('job.overview')}
      </Title>
      <Table striped withRowBorders={false} className="ys-kv-list">
        <Table.Tbody>
          {rows.map(([label, value, time]) => (
            <Table.Tr key={label}>
              <Table.Th>
                <Text size="sm" c="dimmed">
                  {label}
                </Text>
              </Table.Th>
              <Table.Td>
                <Text size="sm" className={time ? 'ys-kv-list__time' : undefined}>
                  {value}
                </Text>
              </Table.Td>
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
    </Card>
  );
}

export interface FilesCardsProps {
  job: Job;
  inputs: JobArtifact[];
  outputs: JobArtifact[];
  /** The files' query: counts and lists only once it has answered. */
  filesLoad: PartLoad;
  onOpen: (artifact: JobArtifact) => void;
  onBrowse: (artifact: JobArtifact) => void;
}

/** " (n)" once the count is known; nothing while loading or after a failure. */
const countSuffix = (load: PartLoad, n: number) => (load.phase === 'ready' ? ` (${n})` : '');

export function OutputsCard({
  job,
  outputs,
  filesLoad,
  onOpen,
  onBrowse,
}: Omit<FilesCardsProps, 'inputs'>) {
  const { t } = useTexts();
  const downloadAll = useDownloadAllOutputs();
  const downloadAllRef = useRef<HTMLButtonElement>(null);
  // The busy button lets go of the focus (and the shell's save dialog takes it): it comes back.
  useFocusReturn(downloadAll.isPending, () => downloadAllRef.current);
  return (
    <Card withBorder className="ys-job-outputs" id="job-outputs">
      <Group justify="space-between" mb="sm" gap="xs" className="ys-job-outputs__head">
        <Title order={4}>
          {t('job.outputs')}
          {countSuffix(filesLoad, outputs.length)}
        </Title>
        {outputs.length > 1 && (
          <Button
            id="download-all-outputs"
            ref={downloadAllRef}
            size="xs"
            variant="subtle"
            title={t('job.downloadAllHelp')}
            leftSection={<Icon name="download" size={16} />}
            loading={downloadAll.isPending}
            onClick={() => downloadAll.mutate({ job, outputs })}
          >
            {t('job.downloadAll')}
          </Button>
        )}
      </Group>
      <LoadGate load={filesLoad} rows={2}>
        <ArtifactList
          artifacts={outputs}
          emptyText={isActiveStatus(job.status) ? t('job.outputsPending') : t('job.noOutputs')}
          onOpen={onOpen}
          onBrowse={onBrowse}
        />
      </LoadGate>
    </Card>
  );
}

export function InputsCard({
  inputs,
  filesLoad,
  onOpen,
  onBrowse,
}: Omit<FilesCardsProps, 'outputs' | 'job'>) {
  const { t } = useTexts();
  return (
    <Card withBorder className="ys-job-inputs" id="job-inputs">
      <Title order={4} mb="sm">
        {t('job.inputs')}
        {countSuffix(filesLoad, inputs.length)}
      </Title>
      <LoadGate load={filesLoad} rows={2}>
        <ArtifactList
          artifacts={inputs}
          emptyText={t('job.noInputs')}
          onOpen={onOpen}
          onBrowse={onBrowse}
        />
      </LoadGate>
    </Card>
  );
}
