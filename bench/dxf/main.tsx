// Benchmark page: the drawing viewer of the page against the bare kit loading the same file with
// the same fonts, driven by the runner through window.dxfBench. The file's bytes are fetched
// first, as after a download, so only opening the drawing is measured. Both sides are measured
// alike: the previous drawing is torn down before the clock starts, the kit draws into a canvas
// laid out like ours, and the clock stops the moment each side says it is done (our viewer's phase
// turning `ready`, the kit's load resolving), not at a later animation frame - that frame first
// draws the whole drawing, which on software GL takes seconds and is the same work for both.
import { MantineProvider } from '@mantine/core';
import '@mantine/core/styles.css';
import { DxfViewer } from 'dxf-viewer';
import { createRoot, type Root } from 'react-dom/client';
import { Color } from 'three';
import { changeLanguage, initLocalisation } from '../../page/i18n/i18n';
import { detectDxfEncoding } from '../../page/viewers/dxf/dxfEncoding';
import { chooseDxfFonts } from '../../page/viewers/dxf/dxfFonts';
import { unescapeDxfUnicode } from '../../page/viewers/dxf/dxfText';
import DxfDrawingViewer from '../../page/viewers/dxf/DxfDrawingViewer';

initLocalisation();
await changeLanguage('en');

const stage = document.getElementById('stage')!;
let bytes = new Uint8Array();
let root: Root | null = null;
let bare: DxfViewer | null = null;

async function load(name: string): Promise<number> {
  bytes = new Uint8Array(await (await fetch(`/fixtures/${name}`)).arrayBuffer());
  return bytes.length;
}

function clear() {
  root?.unmount();
  root = null;
  bare?.Destroy();
  bare = null;
  stage.replaceChildren();
}

/** Milliseconds from mounting the page's viewer to its ready phase. */
function ours(): Promise<number> {
  clear();
  const copy = bytes.slice();
  const started = performance.now();
  return new Promise((resolve, reject) => {
    const watcher = new MutationObserver(() => {
      const phase = document.getElementById('viewer-bench')?.dataset.phase;
      if (phase !== 'ready' && phase !== 'error') return;
      const elapsed = performance.now() - started;
      watcher.disconnect();
      if (phase === 'ready') resolve(elapsed);
      else reject(new Error('the drawing failed to open'));
    });
    watcher.observe(stage, { subtree: true, attributeFilter: ['data-phase'] });
    root = createRoot(stage);
    root.render(
      <MantineProvider>
        <DxfDrawingViewer bytes={copy} elementId="viewer-bench" />
      </MantineProvider>,
    );
  });
}

/** Milliseconds for the bare kit to load the same bytes with the same fonts. */
async function plain(): Promise<number> {
  clear();
  const started = performance.now();
  const encoding = detectDxfEncoding(bytes);
  const fonts = chooseDxfFonts(unescapeDxfUnicode(new TextDecoder(encoding).decode(bytes))).map(
    (url) => new URL(url, document.baseURI).href,
  );
  // The kit's container is laid out as our viewer's canvas area, so both canvases are the same size.
  const body = document.createElement('div');
  body.className = 'ys-dxf__body';
  body.innerHTML = '<div class="ys-dxf__stage"><div class="ys-dxf__canvas"></div></div>';
  stage.append(body);
  const container = body.querySelector<HTMLElement>('.ys-dxf__canvas')!;
  const url = URL.createObjectURL(new Blob([bytes as BlobPart]));
  bare = new DxfViewer(container, {
    autoResize: false,
    canvasWidth: container.clientWidth,
    canvasHeight: container.clientHeight,
    clearColor: new Color(0x101820) as never,
    colorCorrection: true,
    fileEncoding: encoding,
  });
  await bare.Load({
    url,
    fonts,
    workerFactory: () =>
      new Worker(new URL('./bare.worker.ts', import.meta.url), { type: 'module' }),
  });
  URL.revokeObjectURL(url);
  return performance.now() - started;
}

(window as unknown as { dxfBench: unknown }).dxfBench = { load, ours, plain, clear };
document.body.dataset.ready = 'true';
