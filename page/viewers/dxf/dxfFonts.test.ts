import { scSubsets } from 'virtual:dxf-fonts';
import { describe, expect, it } from 'vitest';
import { chooseDxfFonts, DXF_FONT_TABLE } from './dxfFonts';
import { unescapeDxfUnicode } from './dxfText';

const BASE = DXF_FONT_TABLE.base.map((font) => font.url);
const subsetName = (url: string) => /noto-sans-sc-(.+)-400-normal/.exec(url)?.[1];
const chosenSubsets = (text: string) => chooseDxfFonts(text).slice(4).map(subsetName);

describe('font table', () => {
  it('holds the four base fonts in order and the 101 Chinese subsets in table order', () => {
    expect(BASE.map((url) => /noto-sans-(.+)-400-normal/.exec(url)?.[1])).toEqual([
      'latin',
      'latin-ext',
      'greek',
      'cyrillic',
    ]);
    const names = scSubsets.map((font) => subsetName(font.url));
    expect(names).toHaveLength(101);
    expect(names.slice(0, 4)).toEqual(['4', '5', '6', '21']);
    expect(names.slice(73, 77)).toEqual(['91', '97', '98', '99']);
    expect(names.slice(-5)).toEqual(['119', 'cyrillic', 'vietnamese', 'latin-ext', 'latin']);
  });
});

describe('unescapeDxfUnicode', () => {
  it.each([
    ['\\U+4E2D\\U+6587', '中文'],
    ['\\u+4e2d stays', '\\u+4e2d stays'],
    ['\\U+4e2dX', '中X'],
    ['\\U+1F600', '😀'],
    ['\\U+12 too short', '\\U+12 too short'],
  ])('%s', (text, expected) => {
    expect(unescapeDxfUnicode(text)).toBe(expected);
  });
});

describe('chooseDxfFonts', () => {
  it('gives exactly the base fonts for Latin, Greek and Cyrillic text', () => {
    expect(chooseDxfFonts('Plate 120×80 mm – αβγ Ωμέγα – Привет\r\n\t№ 5 ÀÉÎ ŁŒ')).toEqual(BASE);
  });

  it('appends the subset covering U+4E2D once, in order of first need', () => {
    const zhong = scSubsets.find((font) =>
      font.ranges.some(([a, b]) => a <= 0x4e2d && b >= 0x4e2d),
    )!;
    const fonts = chooseDxfFonts(unescapeDxfUnicode('A \\U+4E2D B 中 中'));
    expect(fonts).toEqual([...BASE, zhong.url]);
  });

  it('keeps the order in which subsets are first needed', () => {
    const chars = ['龜', '中', '鼠'];
    const expected = [...new Set(chars.map((c) => subsetName(chooseDxfFonts(c)[4]!)))];
    expect(expected.length).toBeGreaterThan(1);
    expect(chosenSubsets(chars.join(''))).toEqual(expected);
  });

  it('counts the control code %%c as ∅ and %%d, %%p as base characters', () => {
    expect(chooseDxfFonts('%%d %%P')).toEqual(BASE);
    expect(chooseDxfFonts('%%C20')).toEqual(chooseDxfFonts('∅'));
    expect(chooseDxfFonts('%%c20').length).toBe(5);
  });

  it('adds nothing for a code point no subset covers', () => {
    expect(chooseDxfFonts('\u{10FFFD}')).toEqual(BASE);
  });

  it('reads a character outside the BMP whole, and a lone surrogate as itself', () => {
    const astral = scSubsets.find((font) => font.ranges.some(([, high]) => high > 0xffff));
    const low = astral!.ranges.find(([, high]) => high > 0xffff)![0];
    const char = String.fromCodePoint(Math.max(low, 0x10000));
    expect(chooseDxfFonts(`a${char}b`)).toEqual([...BASE, astral!.url]);
    // Its halves alone lie in no subset's ranges.
    expect(chooseDxfFonts(`${char[0]} ${char[1]}`)).toEqual(BASE);
  });
});
