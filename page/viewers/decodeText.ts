// Text documents written by agents are usually UTF-8, but files from Chinese Windows tools are
// often GBK. Strict UTF-8 first (so a GBK file is never shown with replacement characters),
// then GBK. A UTF-8 byte-order mark is dropped by the decoder.
export function decodeDocumentText(bytes: Uint8Array): string {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    return new TextDecoder('gbk').decode(bytes);
  }
}

const decoded = new WeakMap<Uint8Array, string>();

/** Decodes once per byte array; the cached bytes keep their text for as long as they live. */
export function decodeDocumentTextOnce(bytes: Uint8Array): string {
  let text = decoded.get(bytes);
  if (text === undefined) {
    text = decodeDocumentText(bytes);
    decoded.set(bytes, text);
  }
  return text;
}
