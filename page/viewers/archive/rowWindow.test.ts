import { describe, expect, it } from 'vitest';
import { OVERSCAN_ROWS, nextIndex, visibleRows } from './rowWindow';

describe('rows near the screen', () => {
  const O = OVERSCAN_ROWS;
  // 1000 rows of 50 px; a viewport 500 px high.
  it.each([
    ['the list starts at the top of the screen', 0, { start: 0, end: 10 + O }],
    ['the list starts lower down', 300, { start: 0, end: 4 + O }],
    ['scrolled into the middle, rows cut at both edges', -10_025, { start: 200 - O, end: 211 + O }],
    ['scrolled to the end', -(50_000 - 500), { start: 990 - O, end: 1000 }],
    ['entirely below the screen', 600, null],
    ['entirely above the screen', -50_000, null],
  ])('%s', (_case, listTop, expected) => {
    expect(visibleRows(1000, 50, listTop, 500)).toEqual(expected);
  });

  it('finds the next wanted row either way, or none past the ends', () => {
    const wanted = (index: number) => index % 400 === 0;
    expect(nextIndex(2000, 0, 1, wanted)).toBe(400);
    expect(nextIndex(2000, 401, -1, wanted)).toBe(400);
    expect(nextIndex(2000, 1600, 1, wanted)).toBeNull();
    expect(nextIndex(2000, 0, -1, wanted)).toBeNull();
  });
});
