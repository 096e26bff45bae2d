// Build wiring of the drawing fonts: reads the regular-weight font-face declarations shipped
// with the Noto Sans and Noto Sans SC packages and offers them to the page as the module
// `virtual:dxf-fonts`: for each subset its WOFF 1.0 file (emitted among the page's assets,
// never inlined, so that a drawing fetches only the subsets it needs) and its Unicode ranges.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import type { Plugin } from 'vite';

const MODULE_ID = 'virtual:dxf-fonts';
const RESOLVED_ID = `\0${MODULE_ID}`;

/** The base fonts, in the order the drawing uses them. */
const BASE_SUBSETS = ['latin', 'latin-ext', 'greek', 'cyrillic'];
/** The named Chinese subsets, which follow the numbered ones. */
const NAMED_SC_SUBSETS = ['cyrillic', 'vietnamese', 'latin-ext', 'latin'];
const SC_SUBSET_COUNT = 101;

type Range = [number, number];

export interface FontFace {
  subset: string;
  file: string;
  ranges: Range[];
}

function parseRange(part: string): Range {
  const body = part.trim().replace(/^U\+/i, '');
  const [from, to] = body.split('-');
  if (from === undefined) throw new Error(`unreadable unicode range "${part}"`);
  if (from.includes('?')) {
    return [parseInt(from.replace(/\?/g, '0'), 16), parseInt(from.replace(/\?/g, 'f'), 16)];
  }
  const low = parseInt(from, 16);
  const high = to === undefined ? low : parseInt(to, 16);
  if (Number.isNaN(low) || Number.isNaN(high))
    throw new Error(`unreadable unicode range "${part}"`);
  return [low, high];
}

/** The font faces of one declaration file: subset name, WOFF file path and ranges. */
export function parseFontFaces(css: string, cssDir: string, family: string): FontFace[] {
  const faces: FontFace[] = [];
  for (const block of css.split('@font-face').slice(1)) {
    const woff = /url\(([^)]+\.woff)\)\s*format\(['"]woff['"]\)/.exec(block)?.[1];
    const ranges = /unicode-range:\s*([^;]+);/.exec(block)?.[1];
    if (!woff || !ranges) throw new Error(`a ${family} font face lacks its WOFF file or ranges`);
    const name = new RegExp(`${family}-(.+)-400-normal\\.woff$`).exec(woff)?.[1];
    if (!name) throw new Error(`unexpected ${family} font file ${woff}`);
    faces.push({
      subset: name.replace(/^\[(\d+)\]$/, '$1'),
      file: resolve(cssDir, woff),
      ranges: ranges.split(',').map(parseRange),
    });
  }
  return faces;
}

function readFaces(pkg: string, family: string): FontFace[] {
  const require = createRequire(join(import.meta.dirname, 'dxfFontsPlugin.ts'));
  const css = require.resolve(`${pkg}/400.css`);
  return parseFontFaces(readFileSync(css, 'utf8'), dirname(css), family);
}

/** The base fonts and the Chinese subsets in the drawing's table order. */
export function dxfFontTable(): { base: FontFace[]; sc: FontFace[] } {
  const latin = readFaces('@fontsource/noto-sans', 'noto-sans');
  const base = BASE_SUBSETS.map((subset) => {
    const face = latin.find((f) => f.subset === subset);
    if (!face) throw new Error(`Noto Sans has no ${subset} subset`);
    return face;
  });
  const chinese = readFaces('@fontsource/noto-sans-sc', 'noto-sans-sc');
  const numbered = chinese
    .filter((f) => /^\d+$/.test(f.subset))
    .sort((a, b) => Number(a.subset) - Number(b.subset));
  const named = NAMED_SC_SUBSETS.map((subset) => {
    const face = chinese.find((f) => f.subset === subset);
    if (!face) throw new Error(`Noto Sans SC has no ${subset} subset`);
    return face;
  });
  const sc = [...numbered, ...named];
  if (sc.length !== SC_SUBSET_COUNT || chinese.length !== SC_SUBSET_COUNT) {
    throw new Error(`Noto Sans SC has ${chinese.length} subsets, expected ${SC_SUBSET_COUNT}`);
  }
  return { base, sc };
}

function moduleSource(): string {
  const { base, sc } = dxfFontTable();
  const imports: string[] = [];
  const entries = (faces: FontFace[], prefix: string) =>
    faces.map((face, i) => {
      imports.push(`import ${prefix}${i} from ${JSON.stringify(`${face.file}?no-inline`)};`);
      return `{ url: ${prefix}${i}, ranges: ${JSON.stringify(face.ranges)} }`;
    });
  const baseEntries = entries(base, 'base');
  const scEntries = entries(sc, 'sc');
  return [
    ...imports,
    `export const baseFonts = [${baseEntries.join(',\n')}];`,
    `export const scSubsets = [${scEntries.join(',\n')}];`,
  ].join('\n');
}

export function dxfFonts(): Plugin {
  return {
    name: 'corvane-dxf-fonts',
    resolveId(id) {
      return id === MODULE_ID ? RESOLVED_ID : undefined;
    },
    load(id) {
      return id === RESOLVED_ID ? moduleSource() : undefined;
    },
  };
}
