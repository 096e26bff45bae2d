import { Box3, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import { formatCount, formatSize } from './sizeLine';

describe('size line figures', () => {
  it('writes extents with two decimals at most and no trailing zeros', () => {
    // The extents as they come from a model's single-precision vertices.
    const box = new Box3().setFromArray(new Float32Array([0, 0, 0, 100, 50.255, 3]));
    const size = box.getSize(new Vector3()).toArray();
    expect(formatSize(size, 'en')).toBe('100 × 50.26 × 3 mm');
    expect(formatSize([1234.5, 0.004, 7.1], 'en')).toBe('1,234.5 × 0 × 7.1 mm');
  });

  it.each([
    ['en', 1234567, '1,234,567'],
    ['de', 1234567, '1.234.567'],
    ['en', 12, '12'],
  ])('groups triangle counts in %s', (locale, count, text) => {
    expect(formatCount(count, locale)).toBe(text);
  });

  it("follows the runtime's locale, not a page setting, when none is given", () => {
    expect(formatCount(1234567)).toBe(new Intl.NumberFormat().format(1234567));
  });
});
