// Builds small WOFF 1.0 files for tests: each table stored as given or zlib-compressed.
import { deflateSync } from 'node:zlib';

export interface FixtureTable {
  tag: string;
  data: Uint8Array;
  checksum: number;
  compress: boolean;
}

export function makeWoff(flavor: number, tables: FixtureTable[]): Uint8Array {
  const stored = tables.map((table) =>
    table.compress ? new Uint8Array(deflateSync(table.data)) : table.data,
  );
  let offset = 44 + tables.length * 20;
  const offsets = stored.map((data) => {
    const at = offset;
    offset = (offset + data.length + 3) & ~3;
    return at;
  });
  const woff = new Uint8Array(offset);
  const view = new DataView(woff.buffer);
  view.setUint32(0, 0x774f4646);
  view.setUint32(4, flavor);
  view.setUint32(8, woff.length);
  view.setUint16(12, tables.length);
  tables.forEach((table, i) => {
    const entry = 44 + i * 20;
    for (let c = 0; c < 4; c += 1) view.setUint8(entry + c, table.tag.charCodeAt(c));
    view.setUint32(entry + 4, offsets[i]!);
    view.setUint32(entry + 8, stored[i]!.length);
    view.setUint32(entry + 12, table.data.length);
    view.setUint32(entry + 16, table.checksum);
    woff.set(stored[i]!, offsets[i]!);
  });
  return woff;
}
