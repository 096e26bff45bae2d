import { describe, expect, it } from 'vitest';
import { inputStoragePath, safeStorageName } from './storageNames';

describe('safeStorageName', () => {
  it.each([
    ['设计图 v2.dxf', 'v2.dxf'],
    ['报告.pdf', 'file.pdf'],
    ['.bashrc', 'bashrc'],
    ['plain', 'plain'],
    ['a  b!!c.txt', 'a_b_c.txt'],
    ['__x__.md', 'x.md'],
    ['..hidden.tar.gz', 'hidden.tar.gz'],
    ['report.pd f', 'report.pdf'],
    // NFKC turns full-width letters and digits into ASCII before anything is removed.
    ['ＡＢＣ１.ＴＸＴ', 'ABC1.TXT'],
    ['name.', 'name.'],
    ['../../etc/passwd', 'file.etcpasswd'],
    ['x.' + 'e'.repeat(30), 'x.' + 'e'.repeat(19)],
  ])('%s → %s', (input, expected) => {
    expect(safeStorageName(input)).toBe(expected);
  });

  it('cuts a long stem to 120 characters and keeps the extension', () => {
    const result = safeStorageName('a'.repeat(300) + '.step');
    expect(result).toBe('a'.repeat(120) + '.step');
  });
});

describe('inputStoragePath', () => {
  it('puts inputs under the job folder with a fresh random prefix each time', () => {
    const a = inputStoragePath('job-1', '报告.pdf');
    const b = inputStoragePath('job-1', '报告.pdf');
    expect(a).toMatch(/^job-1\/input\/[0-9a-f-]{36}-file\.pdf$/);
    expect(a).not.toBe(b);
  });
});
