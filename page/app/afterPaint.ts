// Loading that must not compete with the first screen for the main thread: it starts once the
// frame being rendered has been painted, not while it is still being built.
import { lazy } from 'react';

// A window that is not shown yet gets no frames; the wait must not last until it is shown.
const UNSHOWN_WINDOW_WAIT_MS = 250;

/** Resolves in the first task after the next paint (or after a short wait without frames). */
export function afterNextPaint(): Promise<void> {
  return new Promise((resolve) => {
    // A frame callback runs just before a paint; a task queued from it runs after that paint.
    requestAnimationFrame(() => setTimeout(resolve, 0));
    setTimeout(resolve, UNSHOWN_WINDOW_WAIT_MS);
  });
}

/** A lazy component whose module is fetched and run only after the screen it joins has painted. */
export const lazyAfterPaint: typeof lazy = (load) => lazy(() => afterNextPaint().then(load));
