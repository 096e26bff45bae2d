// The drawing fonts offered by the build (see build/dxfFontsPlugin.ts).
declare module 'virtual:dxf-fonts' {
  /** One font file among the page's assets and the code points it covers, as inclusive ranges. */
  export interface DxfFontFile {
    url: string;
    ranges: ReadonlyArray<readonly [number, number]>;
  }
  /** Noto Sans latin, latin-ext, greek and cyrillic, in that order. */
  export const baseFonts: DxfFontFile[];
  /** The 101 Noto Sans SC subsets: numbered ones ascending, then the named ones. */
  export const scSubsets: DxfFontFile[];
}
