// The heavy viewers, loaded on first use. Each loader yields a component that takes the file's
// bytes, the element id and the file name; the Markdown viewer is light and built in.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

export interface ViewerProps {
  bytes: Uint8Array;
  elementId: string;
  name: string;
}

export type ViewerModule = { default: ComponentType<ViewerProps> };
export type LoadedViewerKind = 'step' | 'dxf';

/** Where the STEP and DXF viewers plug in. A kind without a loader fails inside its guard. */
export const VIEWER_LOADERS: Record<LoadedViewerKind, (() => Promise<ViewerModule>) | null> = {
  step: null,
  dxf: null,
};

const lazyViewers = new Map<LoadedViewerKind, LazyExoticComponent<ComponentType<ViewerProps>>>();

export function lazyViewer(
  kind: LoadedViewerKind,
): LazyExoticComponent<ComponentType<ViewerProps>> {
  let component = lazyViewers.get(kind);
  if (!component) {
    component = lazy(() => {
      const load = VIEWER_LOADERS[kind];
      return load ? load() : Promise.reject(new Error(`no ${kind} viewer is available`));
    });
    lazyViewers.set(kind, component);
  }
  return component;
}
