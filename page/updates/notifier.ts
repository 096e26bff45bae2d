// The update notifier's schedule and toasts, for as long as the page lives inside the shell:
// the shell's status is read at once (a bundle staged earlier is announced without a check),
// the first check runs 8 seconds after start and then one every 6 hours.
import type { UpdateController } from './controller';
import type { UpdateState } from './state';
import { phaseSignature, pickUpdateToast, type UpdateToastCase } from './toastRules';

export const FIRST_CHECK_DELAY_MS = 8_000;
export const CHECK_INTERVAL_MS = 6 * 60 * 60 * 1000;

export interface NotifierSetup {
  controller: UpdateController;
  read: () => UpdateState;
  subscribe: (listener: () => void) => () => void;
  raise: (toast: UpdateToastCase) => void;
  /** Keys of the toasts already shown during this page load. */
  shownKeys: Set<string>;
}

export function startUpdateNotifier({
  controller,
  read,
  subscribe,
  raise,
  shownKeys,
}: NotifierSetup): () => void {
  let lastSignature = phaseSignature(read());
  const consider = () => {
    const toast = pickUpdateToast(read());
    if (!toast || shownKeys.has(toast.key)) return;
    shownKeys.add(toast.key);
    raise(toast);
  };
  const unsubscribe = subscribe(() => {
    const signature = phaseSignature(read());
    if (signature === lastSignature) return;
    lastSignature = signature;
    consider();
  });
  consider();

  void controller.refreshStatus();
  let interval: ReturnType<typeof setInterval> | undefined;
  const first = setTimeout(() => {
    void controller.check();
    interval = setInterval(() => void controller.check(), CHECK_INTERVAL_MS);
  }, FIRST_CHECK_DELAY_MS);

  return () => {
    unsubscribe();
    clearTimeout(first);
    clearInterval(interval);
  };
}
