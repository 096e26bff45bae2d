// Benchmark page: the drawing viewer of the page against the bare kit loading the same file with
// the same fonts, driven by the runner through window.dxfBench. The file's bytes are fetched
// first, as after a download, so only opening the drawing is measured.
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
  const started = performance.now();
  root = createRoot(stage);
  root.render(
    <MantineProvider>
      <DxfDrawingViewer bytes={bytes.slice()} elementId="viewer-bench" />
    </MantineProvider>,
  );
  return new Promise((resolve, reject) => {
    const check = () => {
      const phase = document.getElementById('viewer-bench')?.dataset.phase;
      if (phase === 'ready') resolve(performance.now() - started);
      else if (phase === 'error') reject(new Error('the drawing failed to open'));
      else requestAnimationFrame(check);
    };
    check();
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
  const container = document.createElement('div');
  container.style.cssText = 'width:100%;height:100%';
  stage.append(container);
  const url = URL.createObjectURL(new Blob([bytes as BlobPart]));
  bare = new DxfViewer(container, {
    autoResize: false,
    canvasWidth: 1200,
    canvasHeight: 760,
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
