// Which update toast the notifier raises for a state of the store: only the first matching
// case counts, and each case carries the key that keeps it to once per page load.
import type { UpdateState } from './state';

export type UpdateToastCase =
  | { kind: 'appAvailable'; key: string; version: string }
  | { kind: 'appInstalled'; key: string; version: string }
  | { kind: 'webReady'; key: string; version: string };

export function pickUpdateToast(state: UpdateState): UpdateToastCase | null {
  const { app, web } = state;
  if (app.phase === 'available') {
    return { kind: 'appAvailable', key: `app-${app.info.version}`, version: app.info.version };
  }
  if (app.phase === 'installed') {
    const { version } = app.info;
    return { kind: 'appInstalled', key: `app-installed-${version}`, version };
  }
  if (web.phase === 'ready') {
    return { kind: 'webReady', key: `web-${web.version}`, version: web.version };
  }
  return null;
}

/** The phases and versions a toast depends on; progress reports leave it unchanged. */
export function phaseSignature(state: UpdateState): string {
  const app = state.app.phase === 'idle' ? 'idle' : `${state.app.phase}:${state.app.info.version}`;
  const web = state.web.phase === 'idle' ? 'idle' : `${state.web.phase}:${state.web.version}`;
  return `${app}|${web}`;
}
