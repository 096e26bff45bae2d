// The fonts a drawing's text needs: the four Noto Sans base subsets always, and each Noto Sans
// SC subset that covers a character outside them, so a drawing with a few Chinese labels loads
// a few small files instead of the whole Chinese font.
import { baseFonts, scSubsets, type DxfFontFile } from 'virtual:dxf-fonts';
import { replaceDxfControlCodes } from './dxfText';

export interface DxfFontTable {
  base: readonly DxfFontFile[];
  subsets: readonly DxfFontFile[];
}

export const DXF_FONT_TABLE: DxfFontTable = { base: baseFonts, subsets: scSubsets };

const covers = (font: DxfFontFile, codePoint: number) =>
  font.ranges.some(([low, high]) => codePoint >= low && codePoint <= high);

/**
 * The font list for a drawing's whole decoded (and unescaped) text: the base fonts in their
 * order, then the Chinese subsets in the order they were first needed.
 */
export function chooseDxfFonts(text: string, table: DxfFontTable = DXF_FONT_TABLE): string[] {
  const seen = new Set<number>();
  const chosen: string[] = [];
  for (const char of replaceDxfControlCodes(text)) {
    const codePoint = char.codePointAt(0)!;
    if (codePoint < 32 || seen.has(codePoint)) continue;
    seen.add(codePoint);
    if (table.base.some((font) => covers(font, codePoint))) continue;
    const subset = table.subsets.find((font) => covers(font, codePoint));
    if (subset && !chosen.includes(subset.url)) chosen.push(subset.url);
  }
  return [...table.base.map((font) => font.url), ...chosen];
}
