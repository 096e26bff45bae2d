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
 * line), then the loading card, the same look in every view.
 */
export function ViewLoading({ header, id }: { header?: ReactNode; id?: string }) {
  return (
    <>
      {header ?? <Skeleton height={32} width="40%" mb="1.5rem" radius="sm" />}
      <LoadingCard id={id} />
    </>
  );
}

/**
 * The body of a view still loading, under a header it draws itself: placeholder rows in a
 * card, whatever shape (tiles, a grid of cards) the data will take.
 */
export function LoadingCard({ id }: { id?: string }) {
  return (
    <Card withBorder>
      <LoadingRows id={id} />
    </Card>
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
