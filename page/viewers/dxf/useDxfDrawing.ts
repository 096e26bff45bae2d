// One drawing in the kit: built when the bytes arrive, torn down when they change or the view
// goes away. The file is decoded once here to pick its fonts; parsing runs in the kit's worker.
import { DxfViewer, type DxfViewerOptions } from 'dxf-viewer';
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';
import { flushSync } from 'react-dom';
import { Color } from 'three';
import { canvasBackground } from './canvasBackground';
import { detectDxfEncoding } from './dxfEncoding';
import { chooseDxfFonts } from './dxfFonts';
import { unescapeDxfUnicode } from './dxfText';

export type DxfPhase = { kind: 'loading' } | { kind: 'ready' } | { kind: 'error'; message: string };

export interface DxfLayerRow {
  name: string;
  displayName: string;
  color: number;
  visible: boolean;
}

const startDxfWorker = () =>
  new Worker(new URL('./dxf.worker.ts', import.meta.url), { type: 'module' });

const failureText = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** The kit's canvas size for the container: whole pixels, at least 1 each way. */
const initialSize = (container: HTMLElement) => ({
  canvasWidth: Math.max(1, Math.floor(container.clientWidth)),
  canvasHeight: Math.max(1, Math.floor(container.clientHeight)),
});

export interface DxfDrawing {
  containerRef: RefObject<HTMLDivElement | null>;
  phase: DxfPhase;
  layers: DxfLayerRow[];
  fit: () => void;
  showLayer: (name: string, visible: boolean) => void;
}

export function useDxfDrawing(bytes: Uint8Array): DxfDrawing {
  const containerRef = useRef<HTMLDivElement | null>(null);
  const viewerRef = useRef<DxfViewer | null>(null);
  const [phase, setPhase] = useState<DxfPhase>({ kind: 'loading' });
  const [layers, setLayers] = useState<DxfLayerRow[]>([]);

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return undefined;
    let alive = true;
    setPhase({ kind: 'loading' });
    setLayers([]);

    const encoding = detectDxfEncoding(bytes);
    const text = unescapeDxfUnicode(new TextDecoder(encoding).decode(bytes));
    // The worker resolves URLs against its own script; hand it absolute ones.
    const fonts = chooseDxfFonts(text).map((url) => new URL(url, document.baseURI).href);
    const url = URL.createObjectURL(new Blob([bytes as BlobPart]));

    const viewer = new DxfViewer(container, {
      autoResize: false,
      ...initialSize(container),
      // The kit carries its own copy of the 3D library; a colour of ours reads the same to it.
      clearColor: new Color(
        canvasBackground(container),
      ) as unknown as DxfViewerOptions['clearColor'],
      colorCorrection: true,
      fileEncoding: encoding,
    });
    viewerRef.current = viewer;

    const sizeWatcher = new ResizeObserver(() => {
      const width = Math.floor(container.clientWidth);
      const height = Math.floor(container.clientHeight);
      if (width > 0 && height > 0) viewer.SetSize(width, height);
    });
    sizeWatcher.observe(container);

    viewer
      .Load({ url, fonts, workerFactory: startDxfWorker })
      .then(
        () => {
          if (!alive) return;
          const rows = [...viewer.GetLayers(true)].map((layer) => ({
            name: layer.name,
            displayName: layer.displayName,
            color: layer.color,
            visible: true,
          }));
          // The outcome is committed in the task the kit finishes in. Left to the scheduler, it
          // would wait behind the frame that first draws the drawing, and on a software GL that
          // frame alone takes seconds for a large drawing.
          flushSync(() => {
            setLayers(rows);
            setPhase({ kind: 'ready' });
          });
        },
        (error: unknown) => {
          if (alive) setPhase({ kind: 'error', message: failureText(error) });
        },
      )
      .finally(() => URL.revokeObjectURL(url));

    return () => {
      alive = false;
      sizeWatcher.disconnect();
      viewerRef.current = null;
      let canvas: HTMLCanvasElement | null = null;
      try {
        canvas = viewer.GetCanvas();
      } catch {
        // A kit without a renderer (no WebGL) has no canvas.
      }
      viewer.Destroy();
      canvas?.remove();
    };
  }, [bytes]);

  const fit = useCallback(() => {
    const viewer = viewerRef.current;
    const bounds = viewer?.GetBounds();
    if (!viewer || !bounds) return;
    const origin = viewer.GetOrigin();
    viewer.FitView(
      bounds.minX - origin.x,
      bounds.maxX - origin.x,
      bounds.minY - origin.y,
      bounds.maxY - origin.y,
    );
  }, []);

  const showLayer = useCallback((name: string, visible: boolean) => {
    viewerRef.current?.ShowLayer(name, visible);
    setLayers((rows) => rows.map((row) => (row.name === name ? { ...row, visible } : row)));
  }, []);

  return { containerRef, phase, layers, fit, showLayer };
}
