// Manual refresh for list views: one run at a time, a busy state that lasts long enough to
// be seen, and a toast when the fetch fails.
import { useCallback, useEffect, useRef, useState } from 'react';
import { t } from '../i18n/i18n';
import { showErrorToast } from './toasts';

export const MIN_BUSY_MS = 500;

/** What a fetch reports: a thrown error or a result carrying `error` both count as failure. */
export type RefreshFetch = () => Promise<unknown>;

function failureOf(result: unknown): unknown {
  if (result && typeof result === 'object' && 'error' in result) {
    const error = (result as { error: unknown }).error;
    if (error) return error;
  }
  return null;
}

export interface RefreshController {
  readonly busy: boolean;
  refresh(): Promise<void>;
}

/** Framework-free core so the timing rule can be checked with fake timers. */
export function refreshAction(
  fetch: RefreshFetch,
  onBusyChange: (busy: boolean) => void,
  notifyFailure: (error: unknown) => void = (error) =>
    void showErrorToast(error, t('common.refreshFailed')),
): RefreshController {
  let busy = false;
  return {
    get busy() {
      return busy;
    },
    async refresh() {
      if (busy) return;
      busy = true;
      onBusyChange(true);
      const startedAt = Date.now();
      try {
        const failure = failureOf(await fetch());
        if (failure) notifyFailure(failure);
      } catch (error) {
        notifyFailure(error);
      }
      const remaining = MIN_BUSY_MS - (Date.now() - startedAt);
      if (remaining > 0) await new Promise((resolve) => setTimeout(resolve, remaining));
      busy = false;
      onBusyChange(false);
    },
  };
}

export function useRefreshAction(fetch: RefreshFetch): {
  busy: boolean;
  refresh: () => Promise<void>;
} {
  const [busy, setBusy] = useState(false);
  const fetchRef = useRef(fetch);
  useEffect(() => {
    fetchRef.current = fetch;
  }, [fetch]);
  // One controller for the component's life; it always calls the latest fetch function.
  const controllerRef = useRef<RefreshController | null>(null);
  const refresh = useCallback(() => {
    controllerRef.current ??= refreshAction(() => fetchRef.current(), setBusy);
    return controllerRef.current.refresh();
  }, []);
  return { busy, refresh };
}
