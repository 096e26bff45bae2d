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
  const seen = new Uint8Array(0x110000);
  const chosen: string[] = [];
  const take = (codePoint: number) => {
    if (seen[codePoint]) return;
    seen[codePoint] = 1;
    if (table.base.some((font) => covers(font, codePoint))) return;
    const subset = table.subsets.find((font) => covers(font, codePoint));
    if (subset && !chosen.includes(subset.url)) chosen.push(subset.url);
  };
  // The text may be a whole file of many megabytes, nearly all ASCII. ASCII adds nothing (control
  // characters are skipped, the rest is in the latin base font), so only the runs of other
  // characters are walked, by char codes and with a flag per code point.
  for (const [run] of replaceDxfControlCodes(text).matchAll(/[\u007f-\uffff]+/g)) {
    for (let i = 0; i < run.length; i += 1) {
      const high = run.charCodeAt(i);
      const low = high >= 0xd800 && high <= 0xdbff ? run.charCodeAt(i + 1) : NaN;
      if (low >= 0xdc00 && low <= 0xdfff) {
        take(0x10000 + ((high - 0xd800) << 10) + (low - 0xdc00));
        i += 1;
      } else {
        take(high);
      }
    }
  }
  return [...table.base.map((font) => font.url), ...chosen];
}
