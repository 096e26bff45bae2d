// What a view shows in place of its data while the data loads, and when loading it failed.
import { Button, Card, Skeleton, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';
import { describeError, type KindTexts } from '../i18n/errorDescription';
import { ErrorDetails } from './ErrorDetails';
import { useTexts } from '../i18n/useTexts';
import { Icon } from './icons';
import type { PartLoad } from './loadPhase';

/** Placeholder rows shaped like a table's, for lists still loading. */
export function LoadingRows({ rows = 5, id }: { rows?: number; id?: string }) {
  const { t } = useTexts();
  return (
    <Stack
      gap="sm"
      id={id}
      className="ys-loading"
      aria-busy="true"
      aria-label={t('common.loading')}
    >
      {Array.from({ length: rows }, (_, index) => (
        <Skeleton key={index} height={36} radius="sm" />
      ))}
    </Stack>
  );
}

/**
 * A whole view still loading: its header when the view already knows it (else a placeholder
 * line), then placeholder rows in a card, the same look in every view.
 */
export function ViewLoading({ header, id }: { header?: ReactNode; id?: string }) {
  return (
    <>
      {header ?? <Skeleton height={32} width="40%" mb="1.5rem" radius="sm" />}
      <Card withBorder>
        <LoadingRows id={id} />
      </Card>
    </>
  );
}

/** Placeholder cards for grids still loading. */
export function LoadingCards({
  count = 3,
  height = 160,
  className,
  id,
}: {
  count?: number;
  height?: number;
  className?: string;
  id?: string;
}) {
  const { t } = useTexts();
  return (
    <div
      id={id}
      className={`ys-loading ${className ?? ''}`}
      aria-busy="true"
      aria-label={t('common.loading')}
    >
      {Array.from({ length: count }, (_, index) => (
        <Skeleton key={index} height={height} radius="sm" />
      ))}
    </div>
  );
}

/**
 * A failure as the user reads it: what happened and what to do, then the technical text in a
 * small line for support (also its tooltip, so a cut line can still be read whole).
 */
export function ErrorText({
  error,
  ownTexts,
  align,
  className,
}: {
  error: unknown;
  /** The place's own sentences for some kinds (see `describeError`). */
  ownTexts?: KindTexts;
  align?: 'center';
  className?: string;
}) {
  useTexts(); // redraws the text when the language changes
  const { text, details } = describeError(error, ownTexts);
  return (
    <div className={className} style={{ textAlign: align }}>
      <Text size="sm" className="ys-error-text">
        {text}
      </Text>
      {details && <ErrorDetails details={details} />}
    </div>
  );
}

/** A failed load, in place of the data: what went wrong and a way to try again. */
export function LoadFailure({
  error,
  onRetry,
  id,
  retryId,
}: {
  error: unknown;
  onRetry: () => void;
  id?: string;
  retryId?: string;
}) {
  const { t } = useTexts();
  return (
    <Stack className="ys-load-failure" id={id} role="alert" align="center" gap="xs" py={48}>
      <div className="ys-load-failure__icon">
        <Icon name="error" size={40} />
      </div>
      <Text fw={600} size="lg">
        {t('common.loadFailed')}
      </Text>
      <ErrorText error={error} align="center" className="ys-load-failure__message" />
      <Button
        id={retryId}
        variant="light"
        mt="sm"
        leftSection={<Icon name="refresh" size={16} />}
        onClick={onRetry}
      >
        {t('common.retry')}
      </Button>
    </Stack>
  );
}

/** A part of a view: placeholder rows while loading, the failure with Retry, else its content. */
export function LoadGate({
  load,
  rows = 3,
  id,
  children,
}: {
  load: PartLoad;
  rows?: number;
  /** Names the failure (`<id>-load-failed`) and its Retry button (`<id>-retry-btn`). */
  id?: string;
  children: ReactNode;
}) {
  if (load.phase === 'loading') return <LoadingRows rows={rows} />;
  if (load.phase === 'failed') {
    return (
      <LoadFailure
        error={load.error}
        onRetry={load.retry}
        id={id && `${id}-load-failed`}
        retryId={id && `${id}-retry-btn`}
      />
    );
  }
  return children;
}
