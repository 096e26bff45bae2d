// WOFF 1.0 to plain OpenType/TrueType: the drawing kit's font reader takes only the latter.
// Compressed tables are inflated with the platform's zlib (DecompressionStream).

const WOFF_SIGNATURE = 0x774f4646; // 'wOFF'
const WOFF_HEADER_BYTES = 44;
const WOFF_ENTRY_BYTES = 20;
const SFNT_HEADER_BYTES = 12;
const SFNT_RECORD_BYTES = 16;

interface WoffTable {
  tag: number;
  checksum: number;
  length: number;
  data: Uint8Array;
}

async function inflate(data: Uint8Array, expectedLength: number): Promise<Uint8Array> {
  const stream = new Response(data as BodyInit).body!.pipeThrough(
    new DecompressionStream('deflate'),
  );
  const out = new Uint8Array(await new Response(stream).arrayBuffer());
  if (out.length !== expectedLength) throw new Error('a font table does not inflate to its length');
  return out;
}

const align4 = (n: number) => (n + 3) & ~3;

/** The font as OpenType; data that is not WOFF comes back unchanged. */
export async function woffToOpenType(woff: Uint8Array): Promise<Uint8Array> {
  if (woff.length < WOFF_HEADER_BYTES) return woff;
  const view = new DataView(woff.buffer, woff.byteOffset, woff.byteLength);
  if (view.getUint32(0) !== WOFF_SIGNATURE) return woff;
  const flavor = view.getUint32(4);
  const numTables = view.getUint16(12);
  if (WOFF_HEADER_BYTES + numTables * WOFF_ENTRY_BYTES > woff.length) {
    throw new Error('the font table directory is cut short');
  }

  const tables: WoffTable[] = [];
  for (let i = 0; i < numTables; i += 1) {
    const entry = WOFF_HEADER_BYTES + i * WOFF_ENTRY_BYTES;
    const offset = view.getUint32(entry + 4);
    const compLength = view.getUint32(entry + 8);
    const origLength = view.getUint32(entry + 12);
    if (offset + compLength > woff.length) throw new Error('a font table lies outside the file');
    const stored = woff.subarray(offset, offset + compLength);
    tables.push({
      tag: view.getUint32(entry),
      checksum: view.getUint32(entry + 16),
      length: origLength,
      data: compLength < origLength ? await inflate(stored, origLength) : stored,
    });
  }

  const directoryEnd = SFNT_HEADER_BYTES + numTables * SFNT_RECORD_BYTES;
  let size = align4(directoryEnd);
  for (const table of tables) size = align4(size + table.length);
  const out = new Uint8Array(size);
  const sfnt = new DataView(out.buffer);
  const entrySelector = numTables > 0 ? Math.floor(Math.log2(numTables)) : 0;
  const searchRange = numTables > 0 ? 2 ** entrySelector * 16 : 0;
  sfnt.setUint32(0, flavor);
  sfnt.setUint16(4, numTables);
  sfnt.setUint16(6, searchRange);
  sfnt.setUint16(8, entrySelector);
  sfnt.setUint16(10, numTables * 16 - searchRange);

  let offset = align4(directoryEnd);
  tables.forEach((table, i) => {
    const record = SFNT_HEADER_BYTES + i * SFNT_RECORD_BYTES;
    sfnt.setUint32(record, table.tag);
    sfnt.setUint32(record + 4, table.checksum);
    sfnt.setUint32(record + 8, offset);
    sfnt.setUint32(record + 12, table.length);
    out.set(table.data.subarray(0, table.length), offset);
    offset = align4(offset + table.length);
  });
  return out;
}
