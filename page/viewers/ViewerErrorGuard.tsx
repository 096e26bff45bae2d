// Keeps a failing viewer from taking the page down: the failure replaces the viewer by the
// loading panel with an alarm bar and a retry that builds the viewer again from the same bytes.
import { Button } from '@mantine/core';
import { Component, createContext, type ErrorInfo, type ReactNode } from 'react';
import { t } from '../i18n/i18n';
import { viewerFailure } from './viewerFailure';
import { FailureBar, LoadingPanel } from './LoadingPanel';

/** How many times the nearest guard has rebuilt its viewer; lazy viewers load anew per attempt. */
export const ViewerAttempt = createContext(0);

interface State {
  error: unknown;
  failed: boolean;
  attempt: number;
}

export class ViewerErrorGuard extends Component<{ children: ReactNode }, State> {
  state: State = { error: null, failed: false, attempt: 0 };

  static getDerivedStateFromError(error: unknown): Partial<State> {
    return { error, failed: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo): void {
    console.error('The viewer failed', error, info.componentStack);
  }

  private retry = () => {
    this.setState((state) => ({ error: null, failed: false, attempt: state.attempt + 1 }));
  };

  render() {
    if (!this.state.failed) {
      // A new key per attempt rebuilds the viewer from scratch.
      return (
        <div key={this.state.attempt}>
          <ViewerAttempt.Provider value={this.state.attempt}>
            {this.props.children}
          </ViewerAttempt.Provider>
        </div>
      );
    }
    const failure = viewerFailure(this.state.error);
    return (
      <LoadingPanel>
        <FailureBar
          message={t('viewer.failed', { message: failure.text })}
          details={failure.details}
        >
          <Button variant="default" size="xs" mt="sm" onClick={this.retry}>
            {t('common.retry')}
          </Button>
        </FailureBar>
      </LoadingPanel>
    );
  }
}
