// The fixed panels of the main column: timeline, instructions and result.
import { Alert, Badge, Card, Group, Stack, Text, Title } from '@mantine/core';
import { LoadGate } from '../../kit/LoadStates';
import type { PartLoad } from '../../kit/loadPhase';
import { MarkdownBlock } from '../../kit/MarkdownBlock';
import { useTexts } from '../../i18n/useTexts';
import type { Job, JobEvent } from '../../data/rows';
import { Timeline } from './Timeline';

export function TimelinePanel({
  job,
  events,
  eventsLoad,
  live,
}: {
  job: Job;
  events: readonly JobEvent[];
  eventsLoad: PartLoad;
  live: boolean;
}) {
  const { t } = useTexts();
  return (
    <Card withBorder className="ys-job-timeline" id="job-timeline">
      <Group gap="sm" mb="sm">
        <Title order={4}>{t('job.timeline')}</Title>
        {live && (
          <Badge
            color="brand"
            variant="light"
            className="ys-live-pill"
            leftSection={<span className="ys-live-dot" />}
          >
            {t('job.live')}
          </Badge>
        )}
      </Group>
      {job.status === 'queued' && (
        <Alert color="blue" variant="light" mb="sm" className="ys-waiting-bar">
          {t('job.waitingForWorker')}
        </Alert>
      )}
      <LoadGate load={eventsLoad}>
        {events.length === 0 ? (
          <Text size="sm" c="dimmed" className="ys-timeline-empty">
            {t('job.noEvents')}
          </Text>
        ) : (
          <Timeline events={events} live={live} />
        )}
      </LoadGate>
    </Card>
  );
}

export function InstructionsPanel({ job }: { job: Job }) {
  const { t } = useTexts();
  return (
    <Card withBorder className="ys-job-instructions">
      <Title order={4} mb="sm">
        {t('job.instructions')}
      </Title>
      <MarkdownBlock text={job.instructions} />
    </Card>
  );
}

export function ResultPanel({
  job,
  errorText,
  hasResult,
}: {
  job: Job;
  errorText: string | null;
  hasResult: boolean;
}) {
  const { t } = useTexts();
  return (
    <Stack gap="md" className="ys-job-result">
      {job.error && (
        <Card withBorder className="ys-job-error-card" id="job-error">
          <Title order={4} mb="sm">
            {t('job.error')}
          </Title>
          <pre className="ys-job-error-card__text">{errorText ?? job.error}</pre>
        </Card>
      )}
      {job.result_summary && (
        <Card withBorder className="ys-job-reply-card" id="job-reply">
          <Title order={4} mb="sm">
            {t('job.agentReply')}
          </Title>
          <MarkdownBlock text={job.result_summary} />
        </Card>
      )}
      {!hasResult && (
        <Card withBorder className="ys-job-no-result">
          <Stack align="center" gap={4} py="md">
            <Text fw={600}>{t('job.noResult')}</Text>
            <Text size="sm" c="dimmed">
              {t('job.noResultSub')}
            </Text>
          </Stack>
        </Card>
      )}
    </Stack>
  );
}
