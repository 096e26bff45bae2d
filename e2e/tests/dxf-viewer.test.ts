// The DXF drawing viewer in Chromium against a real local backend: a GBK drawing with Chinese
// labels rendered with only the font subsets it needs, layers, Fit, resizing, teardown, and the
// failures of files that are not drawings.
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import {
  cutOffDxf,
  GBK_LABELS,
  GBK_LAYERS,
  makeDxfFixtures,
  readFixture,
} from '../support/dxf-fixtures.ts';
import { navigate, useHub } from '../support/hub.ts';
import { samplePixels } from '../support/pixels.ts';
import { repoRoot } from '../support/paths.ts';

const hub = useHub({ signedInTab: { path: '/jobs' } });
let workerSide: DetailHub;
let dir: string;
let jobId: string;
const ids: Record<string, string> = {};

const viewer = (id: string) => hub.page.locator(`#viewer-${id}`);
const canvas = (id: string) => viewer(id).locator('.ys-dxf__canvas canvas');
const layerRow = (id: string, name: string) =>
  viewer(id).locator(`.ys-dxf__layer[data-layer="${name}"]`);

type WorkerCount = { started: number; ended: number };
const dxfWorkers = () =>
  hub.page.evaluate(() => ({ ...(window as unknown as { dxfWorkers: WorkerCount }).dxfWorkers }));

/** The Noto Sans SC subsets whose published ranges hold one of the given characters. */
function subsetsFor(text: string): Set<string> {
  const require = createRequire(path.join(repoRoot, 'page', 'package.json'));
  const css = readFileSync(require.resolve('@fontsource/noto-sans-sc/400.css'), 'utf8');
  const faces = css
    .split('@font-face')
    .slice(1)
    .map((block) => ({
      name: /noto-sans-sc-(\S+?)-400-normal\.woff\)/.exec(block)![1]!,
      ranges: /unicode-range:\s*([^;]+);/
        .exec(block)![1]!
        .split(',')
        .map((part) =>
          part
            .trim()
            .slice(2)
            .split('-')
            .map((hex) => parseInt(hex, 16)),
        ),
    }));
  const chinese = [...text].filter((char) => /\p{Script=Han}/u.test(char));
  return new Set(
    chinese.map((char) => {
      const code = char.codePointAt(0)!;
      return faces.find((face) =>
        face.ranges.some(([low, high = low]) => code >= low! && code <= high!),
      )!.name;
    }),
  );
}

/** WCAG contrast of two RGB colours. */
function contrastRatio(a: number, b: number): number {
  const luminance = (rgb: number) => {
    const [r, g, bl] = [rgb >> 16, (rgb >> 8) & 0xff, rgb & 0xff].map((v) => {
      const c = v / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r! + 0.7152 * g! + 0.0722 * bl!;
  };
  const [la, lb] = [luminance(a), luminance(b)];
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/** Opens a view and waits for its outcome, within `timeout` ms (0: the case's own time limit). */
async function open(id: string, timeout = 30_000) {
  await hub.page.click(`#view-${id}`);
  await hub.page.waitForSelector(
    `#viewer-${id}[data-phase="ready"], #viewer-${id}[data-phase="error"]`,
    { timeout },
  );
}

/** The failure bar leads with what could not be done; the reader's own message follows. */
const failureLead = (id: string) =>
  viewer(id).locator('.ys-viewer-failed .ys-viewer-failed__message').textContent();
const failureDetails = (id: string) =>
  viewer(id).locator('.ys-viewer-failed .ys-error-details').textContent();

beforeAll(async () => {
  workerSide = new DetailHub(hub.backend);
  dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-dxf-'));
  makeDxfFixtures(dir);
  await hub.context.addInitScript(() => {
    const counted = window as unknown as { dxfWorkers: WorkerCount };
    counted.dxfWorkers = { started: 0, ended: 0 };
    const Original = window.Worker;
    window.Worker = class extends Original {
      constructor(url: string | URL, options?: WorkerOptions) {
        super(url, options);
        if (String(url).includes('dxf.worker')) {
          counted.dxfWorkers.started += 1;
          const terminate = this.terminate.bind(this);
          this.terminate = () => {
            counted.dxfWorkers.ended += 1;
            terminate();
          };
        }
      }
    };
  });
  await hub.page.reload();
  await hub.page.waitForSelector('#side-menu');
  jobId = (await workerSide.createJob(hub.seeded.admin.id, { status: 'succeeded' })).id;
  for (const name of [
    'gbk.dxf',
    'utf8.dxf',
    'empty-layers.dxf',
    'truncated.dxf',
    'binary.dxf',
    'picture.dxf',
  ]) {
    ids[name] = await workerSide.file(jobId, 'output', name, readFixture(dir, name));
  }
  await navigate(hub.page, `/jobs/${jobId}`);
  await hub.page.waitForSelector(`.ys-job-detail[data-job-id="${jobId}"]`);
}, 120_000);

afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('DXF drawing viewer', () => {
  it('renders the GBK drawing with its layers, fetching only the font subsets its labels need', async () => {
    const fonts: string[] = [];
    const onRequest = (request: { url(): string }) => {
      if (/\.woff$/.test(request.url())) fonts.push(path.basename(request.url()));
    };
    hub.page.on('request', onRequest);
    const id = ids['gbk.dxf']!;
    await open(id);
    hub.page.off('request', onRequest);
    await expect(viewer(id).getAttribute('data-phase')).resolves.toBe('ready');

    const chinese = fonts.flatMap((file) => /^noto-sans-sc-(.+)-400-normal/.exec(file)?.[1] ?? []);
    expect(new Set(chinese)).toEqual(subsetsFor(GBK_LABELS.join('')));
    expect(chinese).toHaveLength(new Set(chinese).size);
    expect(fonts.filter((file) => /^noto-sans-latin-400/.test(file))).toHaveLength(1);

    const layersButton = hub.page.locator(`#viewer-${id}-layers`);
    await expect(layersButton.textContent()).resolves.toBe('Layers (3)');
    await expect(layersButton.getAttribute('aria-pressed')).resolves.toBe('false');
    await layersButton.click();
    await expect(layersButton.getAttribute('aria-pressed')).resolves.toBe('true');
    const rows = viewer(id).locator('.ys-dxf__layer');
    await expect(rows.locator('label').allTextContents()).resolves.toEqual(GBK_LAYERS);
    const swatches = await rows
      .locator('.ys-dxf__swatch')
      .evaluateAll((els) => els.map((el) => getComputedStyle(el).backgroundColor));
    // red frame, green labels, blue door (colour-corrected against the dark background)
    expect(swatches[0]).toBe('rgb(255, 0, 0)');
    expect(swatches[1]).toBe('rgb(0, 255, 0)');
    expect(new Set(swatches).size).toBe(3);

    const whole = await samplePixels(hub.page, canvas(id));
    await layerRow(id, '标注').locator('input').uncheck();
    const withoutLabels = await samplePixels(hub.page, canvas(id));
    for (const name of GBK_LAYERS) await layerRow(id, name).locator('input').uncheck();
    const nothing = await samplePixels(hub.page, canvas(id));
    expect(nothing.lit).toBe(0);
    // The labels draw a clear share of the drawing's pixels.
    expect(withoutLabels.lit).toBeGreaterThan(200);
    expect(whole.lit - withoutLabels.lit).toBeGreaterThan(200);
  });

  it('fits the whole drawing, hidden layers included, and follows the window size', async () => {
    const id = ids['gbk.dxf']!;
    await hub.page.click(`#job-tab-view-${id}`);
    for (const name of GBK_LAYERS) await layerRow(id, name).locator('input').check();
    // The whole drawing fitted, then its frame hidden: the view Fit must come back to.
    await hub.page.click(`#viewer-${id}-fit`);
    await layerRow(id, '墙体').locator('input').uncheck();
    const fitted = await samplePixels(hub.page, canvas(id));
    const box = (await canvas(id).boundingBox())!;
    await hub.page.mouse.move(box.x + box.width / 3, box.y + box.height / 3);
    await hub.page.mouse.wheel(0, -600);
    await hub.page.waitForTimeout(300);
    const zoomed = await samplePixels(hub.page, canvas(id));
    expect(zoomed.png.equals(fitted.png)).toBe(false);
    await hub.page.click(`#viewer-${id}-fit`);
    const refitted = await samplePixels(hub.page, canvas(id));
    expect(refitted.png.equals(fitted.png)).toBe(true);

    const started = (await dxfWorkers()).started;
    const width = await canvas(id).evaluate((el: HTMLCanvasElement) => el.clientWidth);
    const viewport = hub.page.viewportSize()!;
    await hub.page.setViewportSize({ width: viewport.width - 200, height: viewport.height });
    try {
      await expect
        .poll(() => canvas(id).evaluate((el: HTMLCanvasElement) => el.clientWidth))
        .toBeLessThan(width);
      await expect(viewer(id).getAttribute('data-phase')).resolves.toBe('ready');
      expect((await dxfWorkers()).started).toBe(started);
    } finally {
      await hub.page.setViewportSize(viewport);
    }
  });

  it('tears down on closing the tab: no canvas left, every worker ended', async () => {
    const id = ids['gbk.dxf']!;
    await hub.page.click(`#job-tab-close-view-${id}`);
    await expect(hub.page.locator('.ys-dxf__canvas canvas').count()).resolves.toBe(0);
    const workers = await dxfWorkers();
    expect(workers.started).toBeGreaterThan(0);
    expect(workers.ended).toBe(workers.started);
  });

  it('draws the green labels readably in the light scheme too (3:1 against the canvas)', async () => {
    const id = ids['gbk.dxf']!;
    const page = hub.page;
    await page.click('#header-theme-btn');
    await expect
      .poll(() => page.evaluate(() => document.documentElement.dataset.corvaneScheme))
      .toBe('light');
    try {
      await open(id);
      const layersButton = page.locator(`#viewer-${id}-layers`);
      if ((await layersButton.getAttribute('aria-pressed')) !== 'true') await layersButton.click();
      for (const name of GBK_LAYERS) {
        if (name !== '标注') await layerRow(id, name).locator('input').uncheck();
      }
      // The canvas and, after it, the colour the labels are drawn in.
      const [background, ink] = (await samplePixels(page, canvas(id))).commonest;
      const ratio = contrastRatio(background!, ink!);
      expect(ratio).toBeGreaterThanOrEqual(3);
    } finally {
      await page.click(`#job-tab-close-view-${id}`);
      await page.click('#header-theme-btn');
    }
  });

  it('reads a UTF-8 drawing whatever its code page says, and shows no layers button without layers', async () => {
    const utf8 = ids['utf8.dxf']!;
    await open(utf8);
    await hub.page.click(`#viewer-${utf8}-layers`);
    await expect(viewer(utf8).locator('.ys-dxf__layer label').allTextContents()).resolves.toEqual([
      '标注',
    ]);
    expect((await samplePixels(hub.page, canvas(utf8))).lit).toBeGreaterThan(100);
    await hub.page.click(`#job-tab-close-view-${utf8}`);

    const empty = ids['empty-layers.dxf']!;
    await open(empty);
    await expect(viewer(empty).getAttribute('data-phase')).resolves.toBe('ready');
    await expect(hub.page.locator(`#viewer-${empty}-layers`).count()).resolves.toBe(0);
    await expect(hub.page.locator(`#viewer-${empty}-fit`).isVisible()).resolves.toBe(true);
    await hub.page.click(`#job-tab-close-view-${empty}`);
  });

  it.each([['truncated.dxf'], ['binary.dxf'], ['picture.dxf']])(
    'shows the failure of %s in the alarm bar and lets the tab close',
    async (name) => {
      const id = ids[name]!;
      await open(id);
      await expect(viewer(id).getAttribute('data-phase')).resolves.toBe('error');
      await expect(failureLead(id)).resolves.toBe('This drawing could not be read');
      await expect(failureDetails(id)).resolves.toMatch(/\S/);
      await hub.page.click(`#job-tab-close-view-${id}`);
      await expect(viewer(id).count()).resolves.toBe(0);
      await expect(hub.page.evaluate(() => 1 + 1)).resolves.toBe(2);
    },
  );

  it('fails the load when a font file is corrupt', async () => {
    await hub.page.route(/noto-sans-latin-400-normal[^/]*\.woff$/, async (route) => {
      const response = await route.fetch();
      const body = Buffer.from(await response.body());
      const firstTable = body.readUInt32BE(44 + 4);
      body.fill(0xff, firstTable + 2, firstTable + 10);
      await route.fulfill({ response, body });
    });
    try {
      const id = ids['gbk.dxf']!;
      await open(id);
      await expect(viewer(id).getAttribute('data-phase')).resolves.toBe('error');
      await expect(failureLead(id)).resolves.toBe('This drawing could not be read');
      await hub.page.click(`#job-tab-close-view-${id}`);
    } finally {
      await hub.page.unroute(/noto-sans-latin-400-normal[^/]*\.woff$/);
    }
  });

  // The upload, the page's download, its decoding and the worker's parse each go through all
  // 100 MB, so the time this takes follows the machine's load (about 25 s from the click to the
  // failure at a load of 20 on two cores, against 30 s allowed before). The outcome is what is
  // checked here (the speed is the benchmarks' business): one generous limit for the whole case,
  // and the wait for the outcome runs until then.
  it('fails a 100 MB drawing that breaks off, and the page keeps answering', async () => {
    const id = await workerSide.file(jobId, 'output', 'huge.dxf', cutOffDxf(100 * 1024 * 1024));
    await hub.page.reload();
    await hub.page.waitForSelector(`#view-${id}`);
    await open(id, 0);
    await expect(viewer(id).getAttribute('data-phase')).resolves.toBe('error');
    await expect(failureLead(id)).resolves.toBe('This drawing could not be read');
    await expect(failureDetails(id)).resolves.toMatch(/^(Error: )?Unexpected end of input/);
    await expect(hub.page.evaluate(() => 1 + 1)).resolves.toBe(2);
    await hub.page.click(`#job-tab-close-view-${id}`);
    await expect(viewer(id).count()).resolves.toBe(0);
    await expect(hub.page.locator('.ys-dxf__canvas canvas').count()).resolves.toBe(0);
  }, 300_000);
});
