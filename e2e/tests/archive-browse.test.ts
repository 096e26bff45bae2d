// The archive browser in Chromium against a real local backend: archives of every kind made
// here with bsdtar, 7z and zip, listed in the browse panel, their entries opened in viewer tabs,
// and the failures of encrypted, oversized, damaged and fake archives.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import {
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  truncateSync,
  writeFileSync,
} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import { navigate, useHub } from '../support/hub.ts';

const hub = useHub({ signedInTab: { path: '/jobs' } });
let workerSide: DetailHub;
let dir: string;
let jobId: string;

const MiB = 1024 * 1024;
// The backend runs in this process: a tool run must not stall its event loop (a request
// that arrives during a long synchronous run can find its connection already timed out).
const execTool = promisify(execFile);
const run = (cmd: string, args: string[], cwd: string) =>
  execTool(cmd, args, { cwd, env: { ...process.env, LANG: 'C.UTF-8' } });

/** Writes files (path → text, or a size for a sparse file of zeros) under a new folder. */
function tree(name: string, files: Record<string, string | number>, dirs: string[] = []): string {
  const root = path.join(dir, name);
  for (const d of dirs) mkdirSync(path.join(root, d), { recursive: true });
  for (const [file, content] of Object.entries(files)) {
    const target = path.join(root, file);
    mkdirSync(path.dirname(target), { recursive: true });
    if (typeof content === 'number') {
      writeFileSync(target, '');
      truncateSync(target, content);
    } else {
      writeFileSync(target, content);
    }
  }
  return root;
}

const MIXED = {
  'b.md': '# Top document\n\nbody',
  'a/z.txt': 'zzz',
  'nested/deep/notes.md': '# Nested notes\n',
  'nested/part.step': 'ISO-10303-21;',
  '中文/报告.md': '# 中文报告\n',
};

/** Makes an archive of a folder's contents with the given tool; gives its bytes. */
async function archive(
  name: string,
  root: string,
  tool: 'bsdtar' | '7z' | 'zip',
  extra: string[] = [],
) {
  const out = path.join(dir, name);
  const top = readdirSync(root);
  if (tool === 'bsdtar') await run('bsdtar', ['-a', '-cf', out, ...extra, ...top], root);
  if (tool === '7z') await run('7z', ['a', '-bd', out, ...top], root);
  if (tool === 'zip') await run('zip', ['-q', '-r', ...extra, out, ...top], root);
  return new Uint8Array(readFileSync(out));
}

async function upload(name: string, bytes: Uint8Array): Promise<string> {
  return workerSide.file(jobId, 'output', name, bytes);
}

async function openJob() {
  await navigate(hub.page, `/jobs/${jobId}`);
  await hub.page.waitForSelector(`.ys-job-detail[data-job-id="${jobId}"]`);
}

async function browse(artifactId: string) {
  await hub.page.click(`#browse-${artifactId}`);
  await hub.page.waitForSelector(
    `#archive-${artifactId}, [data-tab-key="browse-${artifactId}"] .ys-viewer-failed`,
  );
}

const panel = (id: string) => hub.page.locator(`#archive-${id}`);
const summary = (id: string) => panel(id).locator('.ys-archive__summary').textContent();
const names = (id: string) => panel(id).locator('.ys-archive__name').allTextContents();
const damagedNotice = (id: string) => hub.page.locator(`#archive-${id}-damaged`);
const metas = (id: string) => panel(id).locator('.ys-archive__meta').allTextContents();
const failure = (id: string) =>
  hub.page.locator(`[data-tab-key="browse-${id}"] .ys-viewer-failed`).textContent();

const archiveWorkers = () =>
  hub.page.evaluate(() => (window as unknown as { archiveWorkers: number }).archiveWorkers);

beforeAll(async () => {
  workerSide = new DetailHub(hub.backend);
  dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-archives-'));
  // Counts the archive workers the page starts.
  await hub.context.addInitScript(() => {
    const counted = window as unknown as { archiveWorkers: number };
    counted.archiveWorkers = 0;
    const Original = window.Worker;
    window.Worker = class extends Original {
      constructor(url: string | URL, options?: WorkerOptions) {
        super(url, options);
        if (String(url).includes('archive')) counted.archiveWorkers += 1;
      }
    };
  });
  await hub.page.reload();
  await hub.page.waitForSelector('#side-menu');
  const job = await workerSide.createJob(hub.seeded.admin.id, { status: 'succeeded' });
  jobId = job.id;
}, 120_000);

afterAll(() => rmSync(dir, { recursive: true, force: true }));

describe('archive browser', () => {
  it('lists ZIP, 7z, tar.gz and tar.xz archives alike, in locale order with meta lines', async () => {
    const root = tree('mixed', MIXED, ['only-a-dir/inner']);
    const ids = {
      zip: await upload('mixed.zip', await archive('mixed.zip', root, 'bsdtar')),
      sevenZip: await upload('mixed.7z', await archive('mixed.7z', root, '7z')),
      tgz: await upload('mixed.tar.gz', await archive('mixed.tar.gz', root, 'bsdtar')),
      txz: await upload('MIXED.TAR.XZ', await archive('mixed.tar.xz', root, 'bsdtar')),
    };
    await openJob();
    const expectedPaths = Object.keys(MIXED).sort(new Intl.Collator().compare);
    for (const id of Object.values(ids)) {
      await browse(id);
      await expect(summary(id)).resolves.toBe('5 file(s), 4 viewable');
      await expect(damagedNotice(id).count()).resolves.toBe(0);
      await expect(
        panel(id)
          .locator('.ys-archive__name')
          .evaluateAll((els) => els.map((el) => el.getAttribute('title'))),
      ).resolves.toEqual(expectedPaths);
      const listed = await names(id);
      expect(listed.indexOf('z.txt')).toBeLessThan(listed.indexOf('b.md'));
      const meta = await metas(id);
      expect(meta[listed.indexOf('b.md')]).toBe('20 B');
      expect(meta[listed.indexOf('part.step')]).toBe('nested · 13 B');
      expect(meta[listed.indexOf('notes.md')]).toMatch(/^nested\/deep · /);
      // View buttons for the viewable entries only, by listing index.
      const buttons = await panel(id)
        .locator('[id^="archive-"][id*="-view-"]')
        .evaluateAll((els) => els.map((el) => el.id));
      const viewable = expectedPaths
        .map((p, i) => (/\.(md|step)$/.test(p) ? `archive-${id}-view-${i}` : null))
        .filter(Boolean);
      expect(buttons).toEqual(viewable);
      await hub.page.click(`#job-tab-close-browse-${id}`);
    }
  });

  it('opens a top-level and a nested Markdown entry, reading the archive once per entry', async () => {
    const root = tree('open', MIXED);
    const id = await upload('open.zip', await archive('open.zip', root, 'zip'));
    await openJob();
    const downloads: string[] = [];
    hub.page.on('request', (request) => {
      if (request.url().includes('/storage/v1/object/') && request.url().includes('open.zip')) {
        downloads.push(request.url());
      }
    });
    const before = await archiveWorkers();
    await browse(id);
    const listed = await panel(id)
      .locator('.ys-archive__name')
      .evaluateAll((els) => els.map((el) => el.getAttribute('title')));
    const top = listed.indexOf('b.md');
    const nested = listed.indexOf('nested/deep/notes.md');

    await hub.page.click(`#archive-${id}-view-${top}`);
    await hub.page.locator(`#viewer-${id}-${top} h1`, { hasText: 'Top document' }).waitFor();
    await expect(hub.page.locator(`#job-tab-entry-${id}-${top}`).textContent()).resolves.toBe(
      'b.md',
    );
    await hub.page.click(`#job-tab-browse-${id}`);
    await hub.page.click(`#archive-${id}-view-${nested}`);
    await hub.page.locator(`#viewer-${id}-${nested} h1`, { hasText: 'Nested notes' }).waitFor();
    const afterOpening = await archiveWorkers();
    expect(afterOpening - before).toBe(3); // one listing, two extractions

    // Closed and opened again within 10 minutes: served from the cache.
    await hub.page.click(`#job-tab-close-entry-${id}-${top}`);
    await hub.page.click(`#job-tab-browse-${id}`);
    await hub.page.click(`#archive-${id}-view-${top}`);
    await hub.page.locator(`#viewer-${id}-${top} h1`, { hasText: 'Top document' }).waitFor();
    await expect(archiveWorkers()).resolves.toBe(afterOpening);
    expect(downloads).toHaveLength(1);
  });

  it('replaces duplicate paths, skips directories and reads GBK and Chinese names', async () => {
    const first = tree('dup1', { 'same.md': '# old', 'keep.txt': 'k' }, ['just-a-dir']);
    const tarPath = path.join(dir, 'dup.tar');
    await run('bsdtar', ['-cf', tarPath, ...readdirSync(first)], first);
    const second = tree('dup2', { 'same.md': '# the newer one' });
    await run('bsdtar', ['-rf', tarPath, 'same.md'], second);
    await run('gzip', ['-k', tarPath], dir);
    const dup = await upload('dup.tgz', new Uint8Array(readFileSync(`${tarPath}.gz`)));

    const dirsOnly = tree('dirs', {}, ['x/y', 'z']);
    const empty = await upload('dirs.zip', await archive('dirs.zip', dirsOnly, 'bsdtar'));

    const cn = tree('gbk', { '中文/报告.md': '# 报告' });
    const gbk = await upload(
      'gbk.zip',
      await archive('gbk.zip', cn, 'bsdtar', [
        '--format',
        'zip',
        '--options',
        'zip:hdrcharset=CP936',
      ]),
    );
    await openJob();

    await browse(dup);
    await expect(summary(dup)).resolves.toBe('2 file(s), 1 viewable');
    const listed = await names(dup);
    await expect(metas(dup)).resolves.toEqual(
      listed.map((n) => (n === 'same.md' ? '15 B' : '1 B')),
    );

    await browse(empty);
    await expect(summary(empty)).resolves.toBe('0 file(s), 0 viewable');
    await expect(panel(empty).locator('.ys-archive__empty').textContent()).resolves.toBe(
      'The archive has no files.',
    );

    await browse(gbk);
    await expect(summary(gbk)).resolves.toBe('1 file(s), 1 viewable');
  });

  it('lists 10000 files and refuses 10001', async () => {
    const many = path.join(dir, 'many');
    mkdirSync(path.join(many, 'files'), { recursive: true });
    for (let i = 0; i < 10000; i += 1) writeFileSync(path.join(many, 'files', `f${i}.txt`), '');
    const limit = await upload('limit.zip', await archive('limit.zip', many, 'bsdtar'));
    writeFileSync(path.join(many, 'one-more.txt'), '');
    const over = await upload('over.zip', await archive('over.zip', many, 'bsdtar'));
    await openJob();

    await browse(limit);
    await expect(summary(limit)).resolves.toBe('10000 file(s), 0 viewable');
    await browse(over);
    await expect(failure(over)).resolves.toBe(
      'This archive cannot be opened: the archive has too many files',
    );
    // Twenty thousand files written, two archives made and uploaded, two listings of ten
    // thousand entries: more than a minute on a busy machine.
  }, 240_000);

  it('draws the rows of a long listing in place as it scrolls, and Tab reaches every view button', async () => {
    // 2000 files in listing order f0000 … f1999; every 400th is a document with a viewer.
    const files: Record<string, string> = {};
    const viewable = [0, 400, 800, 1200, 1600];
    for (let i = 0; i < 2000; i += 1) {
      const name = `f${String(i).padStart(4, '0')}`;
      files[`long/${viewable.includes(i) ? `${name}.md` : `${name}.txt`}`] = `${i}`;
    }
    const id = await upload('long.zip', await archive('long.zip', tree('long', files), 'bsdtar'));
    await openJob();
    await browse(id);
    await expect(summary(id)).resolves.toBe('2000 file(s), 5 viewable');
    const drawnRows = () => panel(id).locator('.ys-archive__row').count();
    expect(await drawnRows()).toBeLessThan(200);

    const focusedId = () => hub.page.evaluate(() => document.activeElement?.id);
    await hub.page.focus(`#archive-${id}-view-0`);
    for (const index of viewable.slice(1)) {
      await hub.page.keyboard.press('Tab');
      await expect(focusedId()).resolves.toBe(`archive-${id}-view-${index}`);
    }
    await hub.page.keyboard.press('Shift+Tab');
    await expect(focusedId()).resolves.toBe(`archive-${id}-view-1200`);

    // The focused row and its neighbours are drawn at their own places, on the screen.
    const placed = await panel(id).evaluate((root) => {
      const list = root.querySelector('.ys-archive__list')!.getBoundingClientRect();
      const row = (index: number) => root.querySelector(`[data-entry-index="${index}"]`);
      const focused = row(1200)!.getBoundingClientRect();
      return {
        offset: (focused.top - list.top) / focused.height,
        onScreen: focused.top >= 0 && focused.bottom <= window.innerHeight,
        neighbour: row(1203)?.querySelector('.ys-archive__name')?.getAttribute('title'),
        neighbourOffset: (row(1203)!.getBoundingClientRect().top - list.top) / focused.height,
      };
    });
    expect(placed).toEqual({
      offset: 1200,
      onScreen: true,
      neighbour: 'long/f1203.txt',
      neighbourOffset: 1203,
    });
    expect(await drawnRows()).toBeLessThan(200);
  });

  it('refuses an encrypted ZIP and shows why a damaged or fake archive fails', async () => {
    const secret = tree('secret', { 'a-secret.md': '# hidden', 'b.txt': 'b' });
    await run('zip', ['-q', '-P', 'pw', path.join(dir, 'enc.zip'), 'a-secret.md', 'b.txt'], secret);
    const encrypted = await upload(
      'enc.zip',
      new Uint8Array(readFileSync(path.join(dir, 'enc.zip'))),
    );

    const fake = await upload('fake.zip', new TextEncoder().encode('just some text, not a zip'));

    // Cut inside the stored data of the second file: libarchive reports that. (A cut exactly
    // between two entries reads like the archive's end and is listed without a notice.)
    const big = tree('damaged', { 'first.md': '# one', 'second.bin': 'x'.repeat(64 * 1024) });
    const whole = await archive('damaged.tar', big, 'bsdtar');
    const damaged = await upload('damaged.tar', whole.slice(0, 2048 + 512));
    await openJob();

    await browse(encrypted);
    await expect(failure(encrypted)).resolves.toBe(
      'This archive cannot be opened: the archive is encrypted',
    );
    await browse(fake);
    await expect(failure(fake)).resolves.toMatch(/^This archive cannot be opened: .+/);
    await browse(damaged);
    await expect(names(damaged)).resolves.toContain('first.md');
    await expect(damagedNotice(damaged).textContent()).resolves.toBe(
      'The archive is damaged; only the files before the damage are listed.',
    );
  });

  it('counts a 300 MiB drawing as viewable but offers no view button for it', async () => {
    const root = tree('huge', { 'huge.dxf': 300 * MiB, 'big.md': 250 * MiB, 'small.md': '# s' });
    // The sizes are written as the files' own (sparse) sizes: the archive stays a few hundred
    // bytes, where deflating 550 MiB of zeros costs seconds of a test's time.
    const id = await upload('huge.tar.gz', await archive('huge.tar.gz', root, 'bsdtar'));
    await openJob();
    await browse(id);
    await expect(summary(id)).resolves.toBe('3 file(s), 3 viewable');
    const listed = await names(id);
    const buttons = await panel(id)
      .locator('[id*="-view-"]')
      .evaluateAll((els) => els.map((el) => el.id));
    expect(buttons).toEqual([`archive-${id}-view-${listed.indexOf('small.md')}`]);
  });
});
