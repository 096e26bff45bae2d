// The heavy viewers, loaded on first use. Each loader yields a component that takes the file's
// bytes, the element id and the file name; the Markdown viewer is light and built in.
import type { ComponentType, LazyExoticComponent } from 'react';
import { retryableLazy, type RetryableLazy } from './retryableLazy';

export interface ViewerProps {
  bytes: Uint8Array;
  elementId: string;
  name: string;
}

export type ViewerModule = { default: ComponentType<ViewerProps> };
export type LoadedViewerKind = 'step' | 'dxf';

/** Where the STEP and DXF viewers plug in. A kind without a loader fails inside its guard. */
export const VIEWER_LOADERS: Record<LoadedViewerKind, (() => Promise<ViewerModule>) | null> = {
  step: () => import('./step/StepViewer'),
  dxf: () => import('./dxf/DxfDrawingViewer'),
};

const lazyViewers = new Map<LoadedViewerKind, RetryableLazy<ViewerProps>>();

/**
 * The lazy component of a viewer kind for the guard's current attempt: after a failed module
 * load, a newer attempt (the guard's Retry) gets a fresh import.
 */
export function lazyViewer(
  kind: LoadedViewerKind,
  attempt: number,
): LazyExoticComponent<ComponentType<ViewerProps>> {
  let entry = lazyViewers.get(kind);
  if (!entry) {
    entry = retryableLazy(() => {
      const load = VIEWER_LOADERS[kind];
      return load ? load() : Promise.reject(new Error(`no ${kind} viewer is available`));
    });
    lazyViewers.set(kind, entry);
  }
  return entry.get(attempt);
}
