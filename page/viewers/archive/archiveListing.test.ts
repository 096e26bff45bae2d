import { describe, expect, it } from 'vitest';
import { isArchiveName } from './archiveName';
import { buildListing } from './archiveListing';
import { ArchiveError, MAX_ARCHIVE_FILES } from './archiveTypes';
import { entryDirectory, entryFileName } from './entryPath';

describe('archive names', () => {
  it.each([
    ['backup.TAR.GZ', true],
    ['data.tgz', true],
    ['a.zip', true],
    ['b.7z', true],
    ['c.rar', true],
    ['d.tar', true],
    ['e.tar.bz2', true],
    ['f.TBZ2', true],
    ['g.tar.xz', true],
    ['h.txz', true],
    ['data.gz', false],
    ['data.tar.zst', false],
    ['zip', false],
    ['report.md', false],
  ])('%s → %s', (name, archive) => {
    expect(isArchiveName(name)).toBe(archive);
  });
});

describe('listing', () => {
  it('lists each path once with the size of its last occurrence, in locale order', () => {
    const listing = buildListing([
      { path: 'b.txt', size: 1 },
      { path: 'a/z.txt', size: 2 },
      { path: 'b.txt', size: 30 },
      { path: 'A/y.md', size: 4 },
      { path: '中文/报告.md', size: 5 },
      { path: 'a/z.txt', size: 6 },
    ]);
    const collator = new Intl.Collator();
    const expected = ['a/z.txt', 'A/y.md', 'b.txt', '中文/报告.md'].sort(collator.compare);
    expect(listing.map((entry) => entry.path)).toEqual(expected);
    expect(listing.find((entry) => entry.path === 'b.txt')?.size).toBe(30);
    expect(listing.find((entry) => entry.path === 'a/z.txt')?.size).toBe(6);
    expect(listing.findIndex((e) => e.path === 'a/z.txt')).toBeLessThan(
      listing.findIndex((e) => e.path === 'b.txt'),
    );
  });

  it('keeps unusual paths exactly as stored, as text', () => {
    const paths = ['../escape.txt', '/etc/passwd', 'a//b.txt', 'dir/', 'x'];
    const listing = buildListing(paths.map((path) => ({ path, size: 1 })));
    expect(listing.map((entry) => entry.path).sort()).toEqual([...paths].sort());
  });

  it('accepts 10000 files and refuses one more, duplicates counted once', () => {
    const files = Array.from({ length: MAX_ARCHIVE_FILES }, (_, i) => ({
      path: `d/f${i}.txt`,
      size: i,
    }));
    expect(buildListing([...files, { path: 'd/f0.txt', size: 9 }])).toHaveLength(MAX_ARCHIVE_FILES);
    const tooMany = (() => {
      try {
        buildListing([...files, { path: 'one-more.txt', size: 1 }]);
      } catch (error) {
        return error;
      }
      return null;
    })();
    expect(tooMany).toBeInstanceOf(ArchiveError);
    expect((tooMany as ArchiveError).code).toBe('tooMany');
    expect((tooMany as ArchiveError).message).toBe('tooMany');
  });
});

describe('entry path parts', () => {
  it.each([
    ['top.md', 'top.md', null],
    ['nested/x.step', 'x.step', 'nested'],
    ['a/b/c.txt', 'c.txt', 'a/b'],
    ['/root.txt', 'root.txt', null],
  ])('%s → name %s, directory %s', (path, name, directory) => {
    expect(entryFileName(path)).toBe(name);
    expect(entryDirectory(path)).toBe(directory);
  });
});
