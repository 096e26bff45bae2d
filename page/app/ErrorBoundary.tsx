// Catches render errors below it and shows what went wrong with one way out.
import { Button, Stack, Title } from '@mantine/core';
import { Component, type ErrorInfo, type ReactNode } from 'react';
import { t } from '../i18n/i18n';
import { ErrorText } from '../kit/LoadStates';

interface Props {
  children?: ReactNode;
  /** The way out: reload the page (the root) or try again in place (viewers). */
  recovery?: 'reload' | 'retry';
  retryLabel?: string;
}

interface State {
  error: unknown;
  failed: boolean;
}

export class ErrorBoundary extends Component<Props, State> {
  state: State = { error: null, failed: false };

  static getDerivedStateFromError(error: unknown): State {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error(error, info.componentStack);
  }

  private recover = () => {
    if (this.props.recovery === 'retry') this.setState({ error: null, failed: false });
    else window.location.reload();
  };

  render() {
    if (!this.state.failed) return this.props.children;
    const retry = this.props.recovery === 'retry';
    return (
      <Stack className="ys-error-panel" role="alert" p="xl" gap="md" align="flex-start">
        <Title order={3}>{t('common.error')}</Title>
        {/* A fault of the page itself is no failed request: it says so, unless it was one. */}
        <ErrorText
          error={this.state.error}
          ownTexts={{ other: t('common.crashed') }}
          className="ys-error-panel__message"
        />
        <Button onClick={this.recover}>
          {retry ? (this.props.retryLabel ?? t('common.retry')) : t('updates.reloadNow')}
        </Button>
      </Stack>
    );
  }
}
