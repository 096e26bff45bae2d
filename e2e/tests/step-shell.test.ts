// The STEP viewer inside the real shell under Xvfb: WebKit's WebGL draws the model, and the
// importer's worker comes from the shell's page server, its WebAssembly through the shell's
// asset hand-over. The viewer's own modules
// are bundled here and mounted over the shell's page; its worker is the one built into the page.
import { readdirSync, readFileSync } from 'node:fs';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pageDist, repoRoot } from '../support/paths.ts';
import { makeShellHome, waitForBridge } from '../support/shell-bridge.ts';
import {
  colourCensus,
  importerCounts,
  writeStepModel,
  type ColourCensus,
} from '../support/step-models.ts';
import { pollUntil } from '../support/native-input.ts';
import { ShellSession } from '../support/webdriver.ts';
import { bundlePageScript } from '../support/page-script.ts';

let shell: ShellSession;
let dir: string;

/** The viewer and what it needs, as one script; its worker is the page's built one. */
async function bundleViewer(): Promise<string> {
  const built = readdirSync(path.join(pageDist, 'assets'));
  const worker = built.find((f) => /^step\.worker-.*\.js$/.test(f));
  const wasm = built.find((f) => /^occt-import-js-.*\.wasm$/.test(f));
  if (!worker || !wasm) throw new Error('the built page has no STEP worker: run make build');
  const viewers = path.join(repoRoot, 'page', 'viewers');
  return bundlePageScript(
    [
      "import { MantineProvider } from '@mantine/core';",
      "import { createElement } from 'react';",
      "import { createRoot } from 'react-dom/client';",
      "import { changeLanguage, initLocalisation } from '../i18n/i18n.ts';",
      "import StepViewer from './step/StepViewer.tsx';",
      'window.__stepShell = async (base64) => {',
      '  initLocalisation();',
      "  await changeLanguage('en');",
      '  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));',
      "  const host = document.createElement('div');",
      "  host.style.cssText = 'position:fixed;inset:0;z-index:100000;background:#fff;padding:8px';",
      '  document.body.append(host);',
      '  createRoot(host).render(createElement(MantineProvider, null,',
      "    createElement(StepViewer, { bytes, elementId: 'viewer-shell' })));",
      '};',
    ],
    viewers,
    {
      plugins: [
        {
          // The page's bundler resolves the worker's and the WebAssembly's URLs at build time;
          // here they are the built files, the WebAssembly read through the shell's hand-over.
          name: 'built-step-worker',
          setup(b) {
            b.onLoad({ filter: /stepClient\.ts$/ }, (args) => ({
              contents: readFileSync(args.path, 'utf8')
                .replace(
                  "new URL('./step.worker.ts', import.meta.url)",
                  `new URL('./assets/${worker}', location.href)`,
                )
                .replace(
                  "import wasmUrl from 'occt-import-js/dist/occt-import-js.wasm?url';",
                  `const wasmUrl = '/assets/${wasm}';`,
                ),
              loader: 'ts',
            }));
          },
        },
      ],
    },
  );
}

const census = async (): Promise<ColourCensus> => {
  const png = await shell.command<string>('GET', '/screenshot');
  return shell.executeAsync<ColourCensus>(
    `const [png, done] = arguments; (${colourCensus.toString()})(png).then(done, () => done(null));`,
    png,
  );
};

beforeAll(async () => {
  dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-step-shell-'));
  shell = await ShellSession.start({ env: makeShellHome('corvane-step-home-').env });
  await waitForBridge(shell);
  await shell.execute(await bundleViewer());
  const css = readFileSync(path.join(repoRoot, 'page/viewers/step/step.css'), 'utf8');
  await shell.execute(
    `const style = document.createElement('style'); style.textContent = arguments[0]; document.head.append(style);`,
    css,
  );
}, 180_000);

afterAll(async () => {
  await shell?.stop();
  rmSync(dir, { recursive: true, force: true });
});

describe('STEP viewer in the shell', () => {
  it(
    'draws a coloured box with WebGL and turns it to the front view',
    { timeout: 180_000 },
    async () => {
      const file = writeStepModel(dir, 'coloured-box');
      const expected = await importerCounts(file);
      await shell.execute(
        'window.__stepShell(arguments[0])',
        readFileSync(file).toString('base64'),
      );
      const phase = await shell.waitFor<string>(
        `const v = document.getElementById('viewer-shell');
       return v && v.dataset.phase !== 'loading' && v.dataset.phase;`,
        90_000,
      );
      expect(phase).toBe('ready');
      expect(
        await shell.execute<string>(
          "return document.getElementById('viewer-shell-info').textContent",
        ),
      ).toBe(
        `Size 100 × 50.26 × 3 mm · ${expected.parts} part(s) · ${expected.triangles} triangles`,
      );

      // The frame reaches the screen a little after the ready mark: read until it shows.
      const iso = await pollUntil(census, (c) => c.magenta > c.pixels * 0.02);
      expect(iso.magenta).toBeGreaterThan(iso.pixels * 0.02);
      expect(iso.blue).toBeGreaterThan(20);

      await shell.execute("document.getElementById('viewer-shell-front').click()");
      await shell.waitFor<boolean>(
        "return document.querySelector('.ys-step-viewer__canvas').dataset.animating === undefined",
      );
      const front = await pollUntil(census, (c) => c.magenta === 0 && c.blue > 100);
      expect(front.magenta).toBe(0);
      expect(front.blue).toBeGreaterThan(100);
    },
  );
});
