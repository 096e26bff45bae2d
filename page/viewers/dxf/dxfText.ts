// Text-level helpers over a DXF file's decoded contents.

/** Replaces each `\U+` escape of 4 or 5 hex digits by the character it names. */
export function unescapeDxfUnicode(text: string): string {
  return text.replace(/\\U\+([0-9a-fA-F]{4,5})/g, (_, hex: string) =>
    String.fromCodePoint(parseInt(hex, 16)),
  );
}

/** The DXF control codes for degree, plus-minus and diameter, as the characters they draw. */
export function replaceDxfControlCodes(text: string): string {
  return text.replace(/%%([dpc])/gi, (_, code: string) => {
    const lower = code.toLowerCase();
    return lower === 'd' ? '°' : lower === 'p' ? '±' : '∅';
  });
}
