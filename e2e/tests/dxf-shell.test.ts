// The DXF drawing viewer in the real shell window under Xvfb (WebKitGTK, Mesa's software GL):
// the test build of the page, served against a local backend, is opened in the shell's web view
// and the GBK drawing's Chinese labels are checked on a screenshot of its canvas, as a job file
// and as an entry of a ZIP archive.
import { execFile } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { makeDxfFixtures, readFixture } from '../support/dxf-fixtures.ts';
import { useHub } from '../support/hub.ts';
import { pollUntil } from '../support/native-input.ts';
import { pixelCensusInPage } from '../support/pixels.ts';
import { makeShellHome } from '../support/shell-bridge.ts';
import { serveStatic, type StaticServer } from '../support/static-server.ts';
import { builtTestPage } from '../support/test-page.ts';
import { ShellSession } from '../support/webdriver.ts';
import { promisify } from 'node:util';

const hub = useHub({ browser: false });
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
let shell: ShellSession;
let server: StaticServer;
let dir: string;
let jobId: string;
let drawingId: string;
let archiveId: string;
const ENTRY = '图纸/gbk.dxf';

async function element(selector: string): Promise<string> {
  const found = await shell.command<Record<string, string>>('POST', '/element', {
    using: 'css selector',
    value: selector,
  });
  return found[ELEMENT]!;
}

async function type(selector: string, text: string) {
  await shell.command('POST', `/element/${await element(selector)}/value`, { text });
}

/** Lit pixels of an element's screenshot, counted inside the shell's page. */
async function litPixels(selector: string): Promise<number> {
  const png = await shell.command<string>('GET', `/element/${await element(selector)}/screenshot`);
  return shell.executeAsync<number>(
    `(${pixelCensusInPage.toString()})(arguments[0]).then((c) => arguments[1](c.lit));`,
    png,
  );
}

beforeAll(async () => {
  dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-dxf-shell-'));
  makeDxfFixtures(dir);
  const workerSide = new DetailHub(hub.backend);
  jobId = (await workerSide.createJob(hub.seeded.admin.id, { status: 'succeeded' })).id;
  drawingId = await workerSide.file(jobId, 'output', 'gbk.dxf', readFixture(dir, 'gbk.dxf'));
  const folder = path.join(dir, 'zip');
  mkdirSync(path.join(folder, path.dirname(ENTRY)), { recursive: true });
  copyFileSync(path.join(dir, 'gbk.dxf'), path.join(folder, ENTRY));
  // Asynchronous: the backend answers from this process while the tool runs.
  await promisify(execFile)('zip', ['-q', '-r', '../drawings.zip', '.'], {
    cwd: folder,
    env: { ...process.env, LANG: 'C.UTF-8' },
  });
  const zipped = new Uint8Array(readFileSync(path.join(dir, 'drawings.zip')));
  archiveId = await workerSide.file(jobId, 'output', 'drawings.zip', zipped);
  server = await serveStatic(builtTestPage(), hub.backend);
  shell = await ShellSession.start({ env: makeShellHome('corvane-dxf-home-').env });
  await shell.command('POST', '/url', { url: `${server.url}/jobs/${jobId}` });
  // The page's own sign-in screen, once it has taken over the one the document drew (whose
  // button does nothing).
  await shell.waitFor<boolean>(
    "return !!document.getElementById('auth-email') && !document.getElementById('first-screen')",
    30_000,
  );
  await type('#auth-email', hub.seeded.admin.email);
  await type('#auth-password', hub.seeded.admin.password);
  await shell.execute("document.getElementById('auth-submit-btn').click()");
  await shell.waitFor<boolean>("return !!document.getElementById('side-menu')", 30_000);
  await shell.execute(
    `history.pushState(null, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'));`,
    `/jobs/${jobId}`,
  );
  await shell.waitFor<boolean>(`return !!document.getElementById('view-${drawingId}')`, 30_000);
}, 180_000);

/** The viewer's phase once it has left `loading`, and the failure text if there is one. */
async function settledPhase(viewerId: string) {
  const phase = await shell.waitFor<string>(
    `const phase = document.getElementById('${viewerId}')?.dataset.phase;
     return phase === 'loading' ? null : phase;`,
    60_000,
  );
  const failure = await shell.execute<string | null>(
    `return document.querySelector('#${viewerId} .ys-viewer-failed')?.textContent ?? null`,
  );
  return { phase, failure };
}

/** Lit pixels of a canvas once two readings agree (it redraws a frame or more after a change). */
async function steadyLitPixels(canvas: string): Promise<number> {
  let last = -1;
  return pollUntil(
    () => litPixels(canvas),
    (lit) => {
      const same = lit === last;
      last = lit;
      return same;
    },
  );
}

afterAll(async () => {
  await shell?.stop();
  await server?.close();
  rmSync(dir, { recursive: true, force: true });
});

describe('DXF drawing viewer in the real shell', () => {
  it('renders the GBK drawing and its Chinese labels with WebGL', async () => {
    await shell.execute(`document.getElementById('view-${drawingId}').click()`);
    expect(await settledPhase(`viewer-${drawingId}`)).toEqual({ phase: 'ready', failure: null });

    const canvas = `#viewer-${drawingId} .ys-dxf__canvas canvas`;
    await shell.execute(`document.getElementById('viewer-${drawingId}-layers').click()`);
    const whole = await steadyLitPixels(canvas);
    await shell.execute(
      `document.querySelector('#viewer-${drawingId} .ys-dxf__layer[data-layer="标注"] input').click()`,
    );
    const withoutLabels = await pollUntil(
      () => litPixels(canvas),
      (lit) => whole - lit > 200,
    );
    expect(withoutLabels).toBeGreaterThan(100);
    expect(whole - withoutLabels).toBeGreaterThan(200);
  });

  it('renders a drawing opened from inside a ZIP archive', async () => {
    await shell.execute(`document.getElementById('browse-${archiveId}').click()`);
    const { entry } = await shell.waitFor<{ entry: number }>(
      `const names = [...document.querySelectorAll('#archive-${archiveId} .ys-archive__name')];
       const entry = names.findIndex((el) => el.getAttribute('title') === ${JSON.stringify(ENTRY)});
       return entry < 0 ? null : { entry };`,
      60_000,
    );
    await shell.execute(`document.getElementById('archive-${archiveId}-view-${entry}').click()`);
    const viewerId = `viewer-${archiveId}-${entry}`;
    expect(await settledPhase(viewerId)).toEqual({ phase: 'ready', failure: null });
    expect(await steadyLitPixels(`#${viewerId} .ys-dxf__canvas canvas`)).toBeGreaterThan(300);
  });
});
