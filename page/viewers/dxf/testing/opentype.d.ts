// The parts of the font reader the font tests use (the package ships no declarations).
declare module 'opentype.js' {
  interface Path {
    toPathData(decimals: number): string;
  }
  interface Glyph {
    index: number;
    getPath(x: number, y: number, fontSize: number): Path;
  }
  interface Font {
    numGlyphs: number;
    unitsPerEm: number;
    charToGlyph(char: string): Glyph;
  }
  const opentype: { parse(data: ArrayBuffer): Font };
  export default opentype;
}
