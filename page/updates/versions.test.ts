import { describe, expect, it } from 'vitest';
import { compareVersions } from './versions';

describe('compareVersions', () => {
  it.each([
    ['v1.2.0', '1.2', 0],
    ['1.2.0-rc.2', '1.2.0', -1],
    ['1.2.0-b', '1.2.0-a', 1],
    ['0.10.0', '0.9.9', 1],
    ['0.3.0', '0.3.0', 0],
    ['1.2.3.9', '1.2.3', 0],
    ['1.2.0-rc-2', '1.2.0-rc', 0],
    ['1.x.5', '1.0.5', 0],
    ['2.0.0', '10.0.0', -1],
  ])('%s against %s gives %d', (a, b, expected) => {
    expect(compareVersions(a, b)).toBe(expected);
    expect(compareVersions(b, a)).toBe(-expected || 0);
  });
});
