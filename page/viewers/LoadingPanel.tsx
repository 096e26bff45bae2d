// The panel a viewer shows while its bytes download or its code loads, or when it failed.
import { Alert, Center, Loader, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';
import { ErrorDetails } from '../kit/ErrorDetails';

export function LoadingPanel({ text, children }: { text?: string; children?: ReactNode }) {
  return (
    <Center className="ys-viewer-loading" mih={320}>
      <Stack align="center" gap="sm">
        {children ?? (
          <>
            <Loader size="sm" />
            {text && (
              <Text size="sm" c="dimmed">
                {text}
              </Text>
            )}
          </>
        )}
      </Stack>
    </Center>
  );
}

/** A failure in place of a viewer: what could not be done first, the technical text after it. */
export function FailureBar({
  message,
  details,
  children,
}: {
  message: string;
  details?: string;
  children?: ReactNode;
}) {
  return (
    <Alert color="red" variant="light" className="ys-viewer-failed" role="alert">
      <Text size="sm" className="ys-viewer-failed__message">
        {message}
      </Text>
      {details && <ErrorDetails details={details} />}
      {children}
    </Alert>
  );
}
