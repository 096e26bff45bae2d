import { describe, expect, it } from 'vitest';
import { decodeDocumentText, decodeDocumentTextOnce } from './decodeText';
import { reportGbk as gbkReport } from './fixtures/reportGbk';

describe('document text decoding', () => {
  it('reads a GBK file that is not valid UTF-8', () => {
    expect(decodeDocumentText(gbkReport)).toBe('# 设计报告\n\n零件尺寸：120 毫米。\n');
  });

  it('reads UTF-8 and drops the byte-order mark', () => {
    const utf8 = new TextEncoder().encode('# 报告 ✓');
    const withBom = new Uint8Array([0xef, 0xbb, 0xbf, ...utf8]);
    expect(decodeDocumentText(utf8)).toBe('# 报告 ✓');
    expect(decodeDocumentText(withBom)).toBe('# 报告 ✓');
  });

  it('decodes each byte array once', () => {
    const bytes = new TextEncoder().encode('a');
    expect(decodeDocumentTextOnce(bytes)).toBe('a');
    bytes[0] = 0x62;
    expect(decodeDocumentTextOnce(bytes)).toBe('a');
  });
});
