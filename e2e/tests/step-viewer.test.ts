// The STEP viewer in Chromium against a real local backend: models written here with
// OpenCASCADE, opened from a job's files, compared with what the importer itself reads, looked
// at through screenshots, and the failures of files that are not STEP, of a missing WebGL and
// of a tab closed while its import still runs.
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { readFile, writeFile } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { navigate, useHub } from '../support/hub.ts';
import {
  colourCensus,
  importerCounts,
  writeStepModel,
  type ColourCensus,
} from '../support/step-models.ts';

const hub = useHub({ signedInTab: { path: '/jobs' } });
let workerSide: DetailHub;
let dir: string;
let jobId: string;

const viewer = (id: string) => hub.page.locator(`#viewer-${id}`);
const phase = (id: string) => viewer(id).getAttribute('data-phase');
const canvasArea = (id: string) => viewer(id).locator('.ys-step-viewer__canvas');

interface WorkerCounts {
  started: number;
  ended: number;
}
const stepWorkers = () =>
  hub.page.evaluate(() => (window as unknown as { stepWorkers: WorkerCounts }).stepWorkers);

// Read without blocking: the local backend shares this process, and a long stall lets its idle
// keep-alive connections expire under the client's feet (the 200 MB upload then meets a reset).
async function upload(file: string, name = path.basename(file)): Promise<string> {
  return workerSide.file(jobId, 'output', name, await readFile(file));
}

async function openJob() {
  await navigate(hub.page, `/jobs/${jobId}`);
  await hub.page.waitForSelector(`.ys-job-detail[data-job-id="${jobId}"]`);
}

/** Opens a file's viewer and waits until it is ready or failed. */
async function view(id: string) {
  await hub.page.click(`#view-${id}`);
  await hub.page.waitForSelector(
    `#viewer-${id}[data-phase="ready"], #viewer-${id}[data-phase="error"]`,
    { timeout: 60_000 },
  );
}

/**
 * Opens a file's viewer in the job's detail and waits until its import worker has started;
 * gives the page errors seen from then on.
 */
async function viewUntilWorkerStarts(id: string, timeout?: number): Promise<string[]> {
  await openJob();
  const pageErrors: string[] = [];
  hub.page.on('pageerror', (error) => pageErrors.push(error.message));
  const before = await stepWorkers();
  await hub.page.click(`#view-${id}`);
  await hub.page.waitForFunction(
    (started) =>
      (window as unknown as { stepWorkers: { started: number } }).stepWorkers.started > started,
    before.started,
    { timeout },
  );
  return pageErrors;
}

async function close(id: string) {
  await hub.page.click(`#job-tab-close-view-${id}`);
  await expect(viewer(id).count()).resolves.toBe(0);
}

async function census(id: string): Promise<ColourCensus> {
  const png = (await canvasArea(id).screenshot()).toString('base64');
  return hub.page.evaluate(colourCensus, png);
}

async function waitStill(id: string) {
  await hub.page.waitForFunction(
    (el) => el !== null && el.dataset.animating === undefined,
    await canvasArea(id).elementHandle(),
  );
}

beforeAll(async () => {
  workerSide = new DetailHub(hub.backend);
  dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-step-'));
  // Counts the STEP workers the page starts and ends.
  await hub.context.addInitScript(() => {
    const counts = { started: 0, ended: 0 };
    (window as unknown as { stepWorkers: typeof counts }).stepWorkers = counts;
    const Original = window.Worker;
    window.Worker = class extends Original {
      private readonly step: boolean;
      constructor(url: string | URL, options?: WorkerOptions) {
        super(url, options);
        this.step = String(url).includes('step');
        if (this.step) counts.started += 1;
      }
      terminate() {
        if (this.step) counts.ended += 1;
        super.terminate();
      }
    };
  });
  await hub.page.reload();
  await hub.page.waitForSelector('#side-menu');
  jobId = (await workerSide.createJob(hub.seeded.admin.id, { status: 'succeeded' })).id;
}, 120_000);

afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('STEP viewer', () => {
  it(
    'shows a coloured box with its figures, face colours, views and edges',
    { timeout: 120_000 },
    async () => {
      const file = writeStepModel(dir, 'coloured-box');
      const expected = await importerCounts(file);
      const id = await upload(file, 'parts/Box.STP');
      await openJob();
      await view(id);
      expect(await phase(id)).toBe('ready');
      expect(await viewer(id).locator(`#viewer-${id}-info`).textContent()).toBe(
        `Size 100 × 50.26 × 3 mm · ${expected.parts} part(s) · ${expected.triangles} triangles`,
      );
      // Every worker the view started has been ended once it answered.
      const workers = await stepWorkers();
      expect(workers.started).toBeGreaterThan(0);
      expect(workers.ended).toBe(workers.started);

      // From the iso view the top (magenta) and two sides (blue front, green right) show.
      const iso = await census(id);
      expect(iso.magenta).toBeGreaterThan(iso.pixels * 0.05);
      expect(iso.blue).toBeGreaterThan(20);
      expect(iso.green).toBeGreaterThan(20);

      // Front: an animated move, marked while it runs; then only the blue front face shows.
      // The mark is read in the click's own task: the move may end before another round trip.
      const marked = await hub.page.evaluate((viewerId) => {
        document.getElementById(`viewer-${viewerId}-front`)!.click();
        return document.querySelector<HTMLElement>(`#viewer-${viewerId} .ys-step-viewer__canvas`)!
          .dataset.animating;
      }, id);
      expect(marked).toBe('true');
      await waitStill(id);
      const front = await census(id);
      expect(front.blue).toBeGreaterThan(100);
      expect(front.magenta).toBe(0);
      expect(front.green).toBe(0);

      await hub.page.click(`#viewer-${id}-top`);
      await waitStill(id);
      const top = await census(id);
      expect(top.magenta).toBeGreaterThan(top.pixels * 0.1);
      expect(top.blue).toBe(0);

      // The edges switch: the drawing changes when the edge lines go, and comes back whole.
      const withEdges = await canvasArea(id).screenshot();
      const toggle = hub.page.locator(`#viewer-${id}-edges`);
      expect(await toggle.getAttribute('aria-pressed')).toBe('true');
      await toggle.click();
      expect(await toggle.getAttribute('aria-pressed')).toBe('false');
      const withoutEdges = await canvasArea(id).screenshot();
      expect(withoutEdges.equals(withEdges)).toBe(false);
      await toggle.click();
      expect((await canvasArea(id).screenshot()).equals(withEdges)).toBe(true);
      await close(id);
    },
  );

  it(
    'counts the parts and triangles of an assembly as the importer does',
    { timeout: 180_000 },
    async () => {
      for (const kind of ['assembly'] as const) {
        const file = writeStepModel(dir, kind);
        const expected = await importerCounts(file);
        const id = await upload(file);
        await openJob();
        await view(id);
        const info = await viewer(id).locator(`#viewer-${id}-info`).textContent();
        expect(info).toContain(` · ${expected.parts} part(s) · ${expected.triangles} triangles`);
        await close(id);
      }
      const assembly = await importerCounts(path.join(dir, 'assembly.step'));
      expect(assembly.parts).toBe(3);
    },
  );

  it('shows a model without any mesh as ready, with views that do nothing', async () => {
    for (const kind of ['point'] as const) {
      const id = await upload(writeStepModel(dir, kind));
      await openJob();
      await view(id);
      expect(await viewer(id).locator(`#viewer-${id}-info`).textContent()).toBe(
        'Size 0 × 0 × 0 mm · 0 part(s) · 0 triangles',
      );
      await hub.page.click(`#viewer-${id}-front`);
      expect(await canvasArea(id).getAttribute('data-animating')).toBeNull();
      await close(id);
    }
  });

  it('fails with the importer’s message for a file that is not STEP and for a truncated one', async () => {
    const box = readFileSync(writeStepModel(dir, 'coloured-box'));
    const notStep = path.join(dir, 'notes.step');
    writeFileSync(notStep, 'These are meeting notes, not a model.\n');
    const truncated = path.join(dir, 'truncated.step');
    writeFileSync(truncated, box.subarray(0, Math.floor(box.length / 2)));
    for (const file of [notStep, truncated]) {
      const id = await upload(file);
      await openJob();
      await view(id);
      const bar = viewer(id).locator('.ys-viewer-failed');
      expect(await bar.locator('.ys-viewer-failed__message').textContent()).toBe(
        'This file cannot be shown: The file could not be read. It may be damaged or in a format not supported.',
      );
      expect(await bar.locator('.ys-error-details').textContent()).toBe(
        'The STEP file could not be read.',
      );
      await close(id);
    }
  });

  it('ends the worker and drops the result when the tab closes during the import', async () => {
    const id = await upload(writeStepModel(dir, 'large', 40), 'slow.step');
    const pageErrors = await viewUntilWorkerStarts(id);
    expect(await phase(id)).toBe('loading');
    await hub.page.click(`#job-tab-close-view-${id}`);
    const after = await stepWorkers();
    expect(after.ended).toBe(after.started);
    expect(pageErrors).toEqual([]);
  }, 180_000);

  it('keeps the page drawing while a 200 MB model is read, and closes its tab', async () => {
    // The coloured box behind 200 MB of comment: the whole file travels to the worker and
    // the importer has to read through all of it.
    const box = readFileSync(writeStepModel(dir, 'coloured-box'), 'latin1');
    const data = box.indexOf('DATA;\n') + 'DATA;\n'.length;
    const padding = `/* ${'padding '.repeat(25_000_000)}*/\n`;
    const huge = path.join(dir, 'huge.step');
    // Written off the event loop: the local backend answers from this same process.
    await writeFile(huge, box.slice(0, data) + padding + box.slice(data), 'latin1');
    const id = await upload(huge);
    const pageErrors = await viewUntilWorkerStarts(id, 120_000);
    // The page thread still renders frames and answers clicks while the worker reads.
    await hub.page.evaluate(
      () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve())),
    );
    const toggle = hub.page.locator(`#viewer-${id}-edges`);
    await toggle.click();
    expect(await toggle.getAttribute('aria-pressed')).toBe('false');
    expect(await phase(id)).toBe('loading');
    await close(id);
    const after = await stepWorkers();
    expect(after.ended).toBe(after.started);
    expect(pageErrors).toEqual([]);
  }, 240_000);

  it('without WebGL shows the failure with Retry, which builds the viewer again', async () => {
    const id = await upload(writeStepModel(dir, 'coloured-box'), 'retry.step');
    await openJob();
    await hub.page.evaluate(() => {
      const original = HTMLCanvasElement.prototype.getContext;
      (window as unknown as { restoreWebgl: () => void }).restoreWebgl = () => {
        HTMLCanvasElement.prototype.getContext = original;
      };
      HTMLCanvasElement.prototype.getContext = function (
        this: HTMLCanvasElement,
        kind: string,
        ...rest: unknown[]
      ) {
        if (kind.startsWith('webgl')) return null;
        return (original as (...args: unknown[]) => unknown).call(this, kind, ...rest);
      } as typeof original;
    });
    await hub.page.click(`#view-${id}`);
    const tab = hub.page.locator(`[data-tab-key="view-${id}"]`);
    await tab.getByRole('button', { name: 'Retry' }).waitFor();
    expect(await tab.locator('.ys-viewer-failed').first().textContent()).toMatch(
      /^This file cannot be shown: .+/,
    );
    await hub.page.evaluate(() =>
      (window as unknown as { restoreWebgl: () => void }).restoreWebgl(),
    );
    await tab.getByRole('button', { name: 'Retry' }).click();
    await hub.page.waitForSelector(`#viewer-${id}[data-phase="ready"]`, { timeout: 60_000 });
    await close(id);
  });
});
