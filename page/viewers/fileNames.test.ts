import { describe, expect, it } from 'vitest';
import { joinPath, sanitizeFileName, uniqueSavePath } from './fileNames';

describe('sanitizeFileName', () => {
  it.each([
    ['.env', 'env'],
    ['...', 'download'],
    [' . . ', 'download'],
    ['', 'download'],
    ['a:b?.txt', 'a_b_.txt'],
    ['a/b/report.md', 'report.md'],
    ['C:\\temp\\x|y*.md', 'x_y_.md'],
    ['tab\there\u0001.txt', 'tab_here_.txt'],
    ['<"ok">', '__ok__'],
    ['  报告 v2.pdf  ', '报告 v2.pdf'],
    ['dir/', 'download'],
  ])('%j → %j', (suggested, cleaned) => {
    expect(sanitizeFileName(suggested)).toBe(cleaned);
  });
});

describe('uniqueSavePath', () => {
  const existing = (paths: string[]) => {
    const set = new Set(paths);
    return async (path: string) => set.has(path);
  };

  it.each([
    ['/home/u/Downloads', 'report.md', [], '/home/u/Downloads/report.md'],
    [
      '/home/u/Downloads',
      'report.md',
      ['/home/u/Downloads/report.md', '/home/u/Downloads/report (2).md'],
      '/home/u/Downloads/report (3).md',
    ],
    ['/d/', 'README', ['/d/README'], '/d/README (2)'],
    ['/d', '.bashrc', ['/d/.bashrc'], '/d/.bashrc (2)'],
    ['/d', 'a.tar.gz', ['/d/a.tar.gz'], '/d/a.tar (2).gz'],
    [
      'C:\\Users\\u\\Downloads',
      'x.txt',
      ['C:\\Users\\u\\Downloads\\x.txt'],
      'C:\\Users\\u\\Downloads\\x (2).txt',
    ],
  ])('in %s, %s with %j taken → %s', async (folder, name, taken, expected) => {
    expect(await uniqueSavePath(folder, name, existing(taken))).toBe(expected);
  });

  it('keeps counting without an upper bound', async () => {
    const taken = ['/d/a.txt', ...Array.from({ length: 150 }, (_, i) => `/d/a (${i + 2}).txt`)];
    expect(await uniqueSavePath('/d', 'a.txt', existing(taken))).toBe('/d/a (152).txt');
  });

  it('joins with the folder’s own separator', () => {
    expect(joinPath('/a/b', 'c')).toBe('/a/b/c');
    expect(joinPath('C:\\x', 'c')).toBe('C:\\x\\c');
  });
});
