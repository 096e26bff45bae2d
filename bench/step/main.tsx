// Benchmark page: the page's viewer dispatcher over a STEP file's bytes, as after the file was
// downloaded, driven by the runner through window.stepBench. The time runs from the viewer's
// mount (the view button's effect) to its ready phase.
import { MantineProvider } from '@mantine/core';
import '@mantine/core/styles.css';
import { createRoot, type Root } from 'react-dom/client';
import { changeLanguage, initLocalisation } from '../../page/i18n/i18n';
import { ArtifactViewer } from '../../page/viewers/ArtifactViewer';
import { importStepModel } from '../../page/viewers/step/stepClient';

initLocalisation();
await changeLanguage('en');

let bytes: Uint8Array | null = null;
let root: Root | null = null;

async function load(name: string): Promise<number> {
  bytes = new Uint8Array(await (await fetch(`/fixtures/${name}`)).arrayBuffer());
  return bytes.length;
}

/** Milliseconds from mounting the viewer to its ready phase, and the figures it shows. */
function open(): Promise<{ ms: number; info: string | null; phase: string }> {
  root?.unmount();
  const container = document.getElementById('root')!;
  container.replaceChildren();
  container.style.height = '800px';
  const started = performance.now();
  root = createRoot(container);
  root.render(
    <MantineProvider>
      <ArtifactViewer
        name="large.step"
        bytes={{ status: 'success', data: bytes! }}
        elementId="viewer-bench"
      />
    </MantineProvider>,
  );
  return new Promise((resolve) => {
    const check = () => {
      const viewer = document.getElementById('viewer-bench');
      const phase = viewer?.dataset.phase;
      if (phase === 'ready' || phase === 'error') {
        resolve({
          ms: performance.now() - started,
          info: document.getElementById('viewer-bench-info')?.textContent ?? null,
          phase,
        });
      } else {
        setTimeout(check, 5);
      }
    };
    check();
  });
}

/** Milliseconds of the page's import alone (worker start, WebAssembly, import, transfer). */
async function importOnly(): Promise<number> {
  const started = performance.now();
  await importStepModel(bytes!);
  return performance.now() - started;
}

(window as unknown as { stepBench: unknown }).stepBench = { load, open, importOnly };
document.body.dataset.ready = 'true';
