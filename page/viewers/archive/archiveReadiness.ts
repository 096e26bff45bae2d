// What the list of a job's files asks of the archive browser before any archive is opened:
// readying it when the page is idle while an archive is listed, and starting a listing at the
// browse button's press. Both load the preparation code on demand, so that none of it weighs on
// the job view's own loading and first paint.
import type { QueryClient } from '@tanstack/react-query';

const loadPreparation = () => import('./archivePreparation');

/** How long an idle moment may be waited for before the preparation runs anyway. */
const IDLE_WAIT_MS = 500;

function whenIdle(run: () => void): void {
  if ('requestIdleCallback' in window) requestIdleCallback(run, { timeout: IDLE_WAIT_MS });
  // An engine without idle callbacks: after the current work and a frame or so.
  else setTimeout(run, 100);
}

/** Readies archive browsing once the page is idle (where archives can be read at all). */
export function readyArchiveBrowsingWhenIdle(): void {
  if (typeof Worker === 'undefined' || typeof WebAssembly === 'undefined') return;
  whenIdle(() => {
    void loadPreparation().then(
      (preparation) => preparation.prepareArchiveBrowsing(),
      () => undefined,
    );
  });
}

/** Starts listing the archive at `storagePath` for the browse tab about to open. */
export function startBrowsing(queryClient: QueryClient, storagePath: string): void {
  void loadPreparation().then(
    (preparation) => preparation.startArchiveListing(queryClient, storagePath),
    // The panel starts the listing itself when it mounts.
    () => undefined,
  );
}
