// The update controller: checks for both kinds of update, downloads and stages web bundles,
// installs application updates, and keeps the shared store current. Failures never escape:
// they land in the store's `error` and the next scheduled check runs as usual.
import { getDefaultStore } from 'jotai';
import { inShell } from '../shell/bridge';
import { invoke, type WebUpdateStatus } from '../shell/commands';
import { errorKind } from '../i18n/errorDescription';
import { errorText } from '../i18n/format';
import { checkAppUpdate, installAppUpdate } from './appUpdates';
import { UPDATE_ENDPOINTS, type UpdateEndpoints } from './endpoints';
import { atomUpdateStore, type UpdateState, type UpdateStore } from './state';
import { checkWebUpdate, installWebBundle } from './webBundles';

export interface UpdateController {
  check(): Promise<void>;
  refreshStatus(): Promise<WebUpdateStatus | null>;
  installApp(): Promise<void>;
}

export interface ControllerSetup {
  store: UpdateStore;
  endpoints: UpdateEndpoints;
  /** Outside the shell nothing is ever checked. */
  shell: boolean;
  now?: () => number;
}

const NO_FAILURE = { error: null, errorKind: null } as const;

/** The store's record of failures: their texts for support, the first one's kind for the user. */
function failed(...failures: unknown[]): Pick<UpdateState, 'error' | 'errorKind'> {
  return { error: failures.map(errorText).join('; '), errorKind: errorKind(failures[0]) };
}

export function createUpdateController({
  store,
  endpoints,
  shell,
  now = Date.now,
}: ControllerSetup): UpdateController {
  async function refreshStatus(): Promise<WebUpdateStatus | null> {
    const status = await invoke('web_update_status').catch(() => null);
    if (!status) return null;
    store.patch({ status });
    if (status.staged !== null && store.get().web.phase === 'idle') {
      store.patch({ web: { phase: 'ready', version: status.staged } });
    }
    return status;
  }

  async function webStep(status: WebUpdateStatus): Promise<void> {
    const result = await checkWebUpdate(status, endpoints);
    store.patch({ needsAppFor: result.kind === 'needsApp' ? result.version : null });
    if (result.kind !== 'available' || store.get().web.phase === 'downloading') return;
    const { version } = result.manifest;
    store.patch({ web: { phase: 'downloading', version, progress: null } });
    try {
      await installWebBundle(
        result.manifest,
        (progress) => store.patch({ web: { phase: 'downloading', version, progress } }),
        endpoints,
      );
    } catch (error) {
      store.patch({ web: { phase: 'idle' } });
      throw error;
    }
    store.patch({ web: { phase: 'ready', version } });
    await refreshStatus();
  }

  async function check(): Promise<void> {
    if (!shell || store.get().checking) return;
    store.patch({ checking: true, ...NO_FAILURE });
    try {
      const status = await refreshStatus();
      if (!status || status.dev) return;
      const failures: unknown[] = [];
      const appPhase = store.get().app.phase;
      if (!status.portable && (appPhase === 'idle' || appPhase === 'available')) {
        try {
          const info = await checkAppUpdate(endpoints);
          store.patch({ app: info ? { phase: 'available', info } : { phase: 'idle' } });
        } catch (error) {
          failures.push(error);
        }
      }
      try {
        await webStep(status);
      } catch (error) {
        failures.push(error);
      }
      if (failures.length > 0) store.patch(failed(...failures));
    } catch (error) {
      store.patch(failed(error));
    } finally {
      store.patch({ checking: false, lastChecked: now() });
    }
  }

  async function installApp(): Promise<void> {
    const app = store.get().app;
    if (app.phase !== 'available') return;
    const { info } = app;
    store.patch({ app: { phase: 'downloading', info, progress: null }, ...NO_FAILURE });
    try {
      await installAppUpdate(
        (progress) => store.patch({ app: { phase: 'downloading', info, progress } }),
        endpoints,
      );
      store.patch({ app: { phase: 'installed', info } });
    } catch (error) {
      store.patch({ app: { phase: 'available', info }, ...failed(error) });
    }
  }

  return { check, refreshStatus, installApp };
}

/** The page's one controller, over the page's one store. */
export const updateController: UpdateController = createUpdateController({
  store: atomUpdateStore(getDefaultStore()),
  endpoints: UPDATE_ENDPOINTS,
  shell: inShell,
});
