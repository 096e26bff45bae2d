import { describe, expect, it } from 'vitest';
import { withTempDir } from '../../testing/nodeTools';
import { buildOutputsZip, bundleTooLarge, uniqueEntryPaths } from './outputsBundle';

/**
 * Opens an archive with Info-ZIP's reader: its integrity test must pass, and the listing gives
 * [path, method, local modification time] per entry.
 */
function readWithInfoZip(zip: Uint8Array): Promise<string[][]> {
  return withTempDir((dir, { execFileSync, writeFileSync, join }) => {
    const file = join(dir, 'bundle.zip');
    writeFileSync(file, zip);
    expect(execFileSync('unzip', ['-t', file], { encoding: 'utf8' })).toContain(
      'No errors detected',
    );
    const out = execFileSync('zipinfo', ['-T', '-l', file], { encoding: 'utf8' });
    return out
      .split('\n')
      .filter((line) => /^[-d]/.test(line))
      .map((line) => {
        const cols = line.trim().split(/\s+/);
        // perms version os size attr csize method datetime name…
        return [cols.slice(8).join(' '), cols[6]!, cols[7]!];
      });
  });
}

function dosTime(iso: string): string {
  const d = new Date(iso);
  const two = (n: number) => String(n).padStart(2, '0');
  // DOS times have a two-second resolution.
  const seconds = d.getSeconds() - (d.getSeconds() % 2);
  return `${d.getFullYear()}${two(d.getMonth() + 1)}${two(d.getDate())}.${two(d.getHours())}${two(d.getMinutes())}${two(seconds)}`;
}

describe('outputs bundle', () => {
  it.each([
    [
      ['report.pdf', 'report.pdf', 'report.pdf'],
      ['report.pdf', 'report (2).pdf', 'report (3).pdf'],
    ],
    [
      ['../x.txt', 'a/./b/../c.txt', '\\\\server\\share\\y.txt'],
      ['x.txt', 'a/b/c.txt', 'server/share/y.txt'],
    ],
    [
      ['', '..', '/'],
      ['file', 'file (2)', 'file (3)'],
    ],
    [
      ['dir/.env', 'dir/.env', 'README', 'README'],
      ['dir/.env', 'dir/.env (2)', 'README', 'README (2)'],
    ],
    [
      ['a.b/c', 'a.b/c'],
      ['a.b/c', 'a.b/c (2)'],
    ],
    [
      ['a.txt', 'a (2).txt', 'a.txt'],
      ['a.txt', 'a (2).txt', 'a (3).txt'],
    ],
  ])('names entries %j as %j', (names, paths) => {
    expect(uniqueEntryPaths(names)).toEqual(paths);
  });

  it('refuses more than 1 GiB in total, counting missing sizes as 0', () => {
    expect(bundleTooLarge([1073741824, null])).toBe(false);
    expect(bundleTooLarge([1073741824, 1])).toBe(true);
    expect(bundleTooLarge([600000000, 600000000])).toBe(true);
  });

  it('writes an archive that a real reader opens, with stored and deflated entries and times', async () => {
    const text = new TextEncoder().encode('hello '.repeat(200));
    const files = [
      { name: 'out/report.md', bytes: text, createdAt: '2025-03-01T10:20:31Z' },
      { name: 'model.STEP', bytes: text, createdAt: '2025-03-02T08:00:00Z' },
      { name: '../out/report.md', bytes: text, createdAt: '2025-03-03T09:15:10Z' },
      { name: 'photo.jpeg', bytes: text, createdAt: '2025-03-04T23:59:58Z' },
      { name: 'notes.zipx', bytes: text, createdAt: '2025-03-05T00:00:00Z' },
    ];
    const entries = await readWithInfoZip(buildOutputsZip(files));
    expect(entries).toEqual([
      ['out/report.md', 'defN', dosTime(files[0]!.createdAt)],
      ['model.STEP', 'stor', dosTime(files[1]!.createdAt)],
      ['out/report (2).md', 'defN', dosTime(files[2]!.createdAt)],
      ['photo.jpeg', 'stor', dosTime(files[3]!.createdAt)],
      ['notes.zipx', 'defN', dosTime(files[4]!.createdAt)],
    ]);
  });
});
