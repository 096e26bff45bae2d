// The "Version & updates" card of the Settings view: versions, the last check, and whatever
// the update store currently offers (an application update, a ready web bundle, progress,
// failures). It reads the store and calls the controller; it never talks to the shell itself.
import { Alert, Button, Card, Group, Progress, Stack, Table, Text, Title } from '@mantine/core';
import { useAtomValue } from 'jotai';
import { useEffect, type ReactNode } from 'react';
import { inShell } from '../shell/bridge';
import { formatAgo } from '../i18n/format';
import { useTexts } from '../i18n/useTexts';
import { errorKind, errorKindText } from '../i18n/errorDescription';
import { ErrorDetails } from '../kit/ErrorDetails';
import { Icon } from '../kit/icons';
import { useNow } from '../kit/useNow';
import { restartApp } from './appUpdates';
import { updateController, type UpdateController } from './controller';
import { WEBSITE_HOST } from './endpoints';
import { progressCaption, progressPercent } from './progress';
import { updateStateAtom, type DownloadProgress } from './state';
import { applyWebUpdate, resetWebUpdate } from './webBundles';
import { reloadPage } from './UpdateNotifier';
import './updates.css';

export interface UpdatesSectionProps {
  /** Whether the page runs inside the shell; fixed for a page load. */
  shell?: boolean;
  controller?: UpdateController;
  reload?: () => void;
  restart?: () => void;
}

const MISSING = '—';

export function UpdatesSection({
  shell = inShell,
  controller = updateController,
  reload = reloadPage,
  restart = restartApp,
}: UpdatesSectionProps) {
  const { t } = useTexts();
  if (!shell) {
    return (
      <SectionCard title={t('updates.title')}>
        <Text className="ys-weak" size="sm">
          {t('updates.browser')}
        </Text>
      </SectionCard>
    );
  }
  return <ShellUpdates controller={controller} reload={reload} restart={restart} />;
}

function SectionCard({
  title,
  action,
  children,
}: {
  title: string;
  action?: ReactNode;
  children: ReactNode;
}) {
  return (
    // The same padding as the other settings cards, and a compact button no taller than the
    // heading, so the heading sits where theirs do.
    <Card id="settings-updates" withBorder w="100%" className="ys-settings-panel">
      <Group justify="space-between" align="center" wrap="nowrap">
        <Title order={4}>{title}</Title>
        {action}
      </Group>
      {children}
    </Card>
  );
}

function ShellUpdates({
  controller,
  reload,
  restart,
}: {
  controller: UpdateController;
  reload: () => void;
  restart: () => void;
}) {
  const { t } = useTexts();
  const state = useAtomValue(updateStateAtom);
  const now = useNow();
  useEffect(() => {
    void controller.refreshStatus();
  }, [controller]);

  const { status, app, web, error, needsAppFor, checking, lastChecked } = state;
  const webVersion = status
    ? `v${status.webVersion} · ${t(status.fromUpdate ? 'updates.fromUpdate' : 'updates.builtIn')}`
    : MISSING;
  const upToDate =
    !checking &&
    lastChecked !== null &&
    error === null &&
    app.phase === 'idle' &&
    web.phase === 'idle' &&
    !needsAppFor;

  return (
    <SectionCard
      title={t('updates.title')}
      action={
        <Button
          id="settings-check-updates"
          variant="subtle"
          color="gray"
          size="compact-sm"
          leftSection={<Icon name="refresh" />}
          loading={checking}
          aria-busy={checking}
          disabled={status?.dev === true}
          onClick={() => void controller.check()}
        >
          {t('updates.check')}
        </Button>
      }
    >
      <Table striped withRowBorders={false} mt="sm" className="ys-update-facts">
        <Table.Tbody>
          <Fact label={t('updates.appVersion')} id="settings-app-version">
            {status ? `v${status.appVersion}` : MISSING}
          </Fact>
          <Fact label={t('updates.webVersion')} id="settings-web-version">
            {webVersion}
          </Fact>
          <Fact label={t('updates.lastChecked')} id="settings-last-checked">
            {lastChecked !== null ? formatAgo(lastChecked, now) : t('updates.never')}
          </Fact>
        </Table.Tbody>
      </Table>
      <Stack gap="0.75rem" mt="0.75rem">
        {status?.dev && (
          <Alert color="blue" variant="light">
            {t('updates.dev')}
          </Alert>
        )}
        {status?.portable && (
          <Alert id="updates-portable" color="blue" variant="light">
            {t('updates.portable', { host: WEBSITE_HOST })}
          </Alert>
        )}
        {error !== null && (
          <Alert color="yellow" variant="light" role="alert" className="ys-update-failed">
            {/* What happened in plain words; the failures' own texts for support under it. */}
            <Text size="sm" className="ys-error-text">
              {t('updates.failed', { message: errorKindText(state.errorKind ?? errorKind(error)) })}
            </Text>
            <ErrorDetails details={error} />
          </Alert>
        )}
        {app.phase === 'available' && (
          <div id="settings-app-update" className="ys-update">
            <div>
              <Text fw={700}>{t('updates.appAvailableTitle', { version: app.info.version })}</Text>
              <Text size="sm" className="ys-weak">
                {app.info.notes || t('updates.appAvailable')}
              </Text>
            </div>
            <Button id="settings-install-app" onClick={() => void controller.installApp()}>
              {t('updates.installApp')}
            </Button>
          </div>
        )}
        {app.phase === 'downloading' && (
          <DownloadBar
            which="app"
            label={t('updates.downloadingApp', { version: app.info.version })}
            progress={app.progress}
          />
        )}
        {app.phase === 'installed' && (
          <div className="ys-update">
            <Text>{t('updates.appInstalled', { version: app.info.version })}</Text>
            <Button id="settings-restart-app" onClick={restart}>
              {t('updates.restart')}
            </Button>
          </div>
        )}
        {web.phase === 'downloading' && (
          <DownloadBar
            which="web"
            label={t('updates.downloadingWeb', { version: web.version })}
            progress={web.progress}
          />
        )}
        {web.phase === 'ready' && (
          <div id="settings-web-update" className="ys-update">
            <Text>{t('updates.webReady', { version: web.version })}</Text>
            <Button id="settings-apply-web" onClick={() => void applyWebUpdate(reload)}>
              {t('updates.reloadNow')}
            </Button>
          </div>
        )}
        {needsAppFor && app.phase === 'idle' && (
          <Text size="sm" className="ys-weak ys-update-needs-app">
            {t(status?.portable ? 'updates.needsAppPortable' : 'updates.needsApp', {
              version: needsAppFor,
            })}
          </Text>
        )}
        {upToDate && (
          <Text size="sm" className="ys-weak ys-update-current">
            {t('updates.upToDate')}
          </Text>
        )}
        {status?.fromUpdate && (
          <Group justify="flex-start">
            <Button
              id="settings-reset-web"
              variant="light"
              color="gray"
              onClick={() => void resetWebUpdate(reload)}
            >
              {t('updates.reset')}
            </Button>
          </Group>
        )}
      </Stack>
    </SectionCard>
  );
}

function Fact({ label, id, children }: { label: string; id: string; children: ReactNode }) {
  return (
    <Table.Tr>
      <Table.Th w="40%">{label}</Table.Th>
      <Table.Td id={id}>{children}</Table.Td>
    </Table.Tr>
  );
}

function DownloadBar({
  which,
  label,
  progress,
}: {
  which: 'app' | 'web';
  label: string;
  progress: DownloadProgress | null;
}) {
  const percent = progressPercent(progress);
  return (
    <div className="ys-update-progress" data-download={which}>
      <Text size="sm">{label}</Text>
      <Progress size="sm" value={percent} aria-label={label} />
      <Text size="xs" className="ys-weak ys-update-progress-caption">
        {progressCaption(progress)}
      </Text>
    </div>
  );
}
