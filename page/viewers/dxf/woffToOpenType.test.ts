import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { inflateSync } from 'node:zlib';
import opentype from 'opentype.js';
import { describe, expect, it } from 'vitest';
import { makeWoff, type FixtureTable } from './testing/woffFixture';
import { woffToOpenType } from './woffToOpenType';

const bytes = (...values: number[]) => new Uint8Array(values);
const tag = (data: Uint8Array, at: number) => String.fromCharCode(...data.subarray(at, at + 4));

/** The tables of an OpenType file by tag, as its directory places them. */
function sfntTables(font: Uint8Array) {
  const view = new DataView(font.buffer, font.byteOffset, font.byteLength);
  const count = view.getUint16(4);
  return Array.from({ length: count }, (_, i) => {
    const record = 12 + i * 16;
    const offset = view.getUint32(record + 8);
    const length = view.getUint32(record + 12);
    return {
      tag: tag(font, record),
      checksum: view.getUint32(record + 4),
      offset,
      data: font.subarray(offset, offset + length),
    };
  });
}

const TABLES: FixtureTable[] = [
  { tag: 'cmap', data: bytes(1, 2, 3, 4, 5), checksum: 0x11111111, compress: false },
  { tag: 'glyf', data: new Uint8Array(300).fill(7), checksum: 0x22222222, compress: true },
  { tag: 'head', data: bytes(9, 8, 7, 6, 5, 4, 3), checksum: 0xdeadbeef, compress: false },
];

describe('woffToOpenType', () => {
  it('writes the header, records and 4-byte aligned tables of a mixed WOFF', async () => {
    const font = await woffToOpenType(makeWoff(0x00010000, TABLES));
    const view = new DataView(font.buffer, font.byteOffset, font.byteLength);
    // version, numTables, searchRange, entrySelector, rangeShift for three tables
    expect([0, 4, 6, 8, 10].map((at) => (at ? view.getUint16(at) : view.getUint32(at)))).toEqual([
      0x00010000, 3, 32, 1, 16,
    ]);
    const tables = sfntTables(font);
    expect(tables.map((t) => [t.tag, t.checksum, t.offset, [...t.data]])).toEqual(
      TABLES.map((t, i) => [t.tag, t.checksum, [60, 68, 368][i], [...t.data]]),
    );
    // zero bytes in the gaps and at the end
    expect([...font.subarray(65, 68), ...font.subarray(375)]).toEqual([0, 0, 0, 0]);
    expect(font.length).toBe(376);
  });

  it('copies tables stored uncompressed and computes the search fields for many tables', async () => {
    const many = Array.from({ length: 9 }, (_, i) => ({
      tag: `t${i}xx`,
      data: bytes(i, i + 1),
      checksum: i,
      compress: false,
    }));
    const font = await woffToOpenType(makeWoff(0x4f54544f, many));
    const view = new DataView(font.buffer);
    expect([view.getUint32(0), view.getUint16(6), view.getUint16(8), view.getUint16(10)]).toEqual([
      0x4f54544f, 128, 3, 16,
    ]);
    expect(sfntTables(font).map((t) => [...t.data])).toEqual(many.map((t) => [...t.data]));
  });

  it('returns data that is not WOFF unchanged', async () => {
    const short = bytes(0x77, 0x4f, 0x46, 0x46);
    const otf = new Uint8Array(64).fill(1);
    expect(await woffToOpenType(short)).toBe(short);
    expect(await woffToOpenType(otf)).toBe(otf);
  });

  it('fails on a corrupt zlib stream', async () => {
    const woff = makeWoff(0x00010000, TABLES);
    const glyf = new DataView(woff.buffer).getUint32(44 + 20 + 4);
    woff.fill(0xff, glyf + 2, glyf + 8);
    await expect(woffToOpenType(woff)).rejects.toThrow();
  });

  it('converts a shipped Noto Sans WOFF into a font whose tables and glyphs round-trip', async () => {
    const require = createRequire(import.meta.url);
    const file = require.resolve('@fontsource/noto-sans/files/noto-sans-latin-400-normal.woff');
    const woff = new Uint8Array(readFileSync(file));
    const font = await woffToOpenType(woff);

    const view = new DataView(woff.buffer, woff.byteOffset, woff.byteLength);
    const tables = sfntTables(font);
    expect(tables).toHaveLength(view.getUint16(12));
    tables.forEach((table, i) => {
      const entry = 44 + i * 20;
      const offset = view.getUint32(entry + 4);
      const stored = woff.subarray(offset, offset + view.getUint32(entry + 8));
      const original = stored.length < view.getUint32(entry + 12) ? inflateSync(stored) : stored;
      expect(table.tag).toBe(tag(woff, entry));
      expect(table.offset % 4).toBe(0);
      expect(Buffer.compare(Buffer.from(table.data), Buffer.from(original))).toBe(0);
    });

    const parsed = opentype.parse(font.slice().buffer);
    const reference = opentype.parse(woff.slice().buffer);
    expect(parsed.numGlyphs).toBe(reference.numGlyphs);
    expect(parsed.unitsPerEm).toBe(reference.unitsPerEm);
    expect(parsed.charToGlyph('Ä').getPath(0, 0, 100).toPathData(2)).toBe(
      reference.charToGlyph('Ä').getPath(0, 0, 100).toPathData(2),
    );
    expect(parsed.charToGlyph('Ä').index).not.toBe(0);
  });
});
