// Looks at printed PDF pages as grey pixels (pdftoppm): how much of each page is white and how
// dark its darkest ink is.
import { execFileSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';

export interface PageShade {
  /** Share of pixels at 240 or lighter. */
  whiteShare: number;
  /** The darkest pixel, 0 (black) to 255 (white). */
  darkest: number;
}

export function readPdfPages(pdf: string, workDir: string): PageShade[] {
  const prefix = path.join(workDir, `${path.basename(pdf, '.pdf')}-page`);
  execFileSync('pdftoppm', ['-r', '40', '-gray', pdf, prefix]);
  return readdirSync(workDir)
    .filter((name) => name.startsWith(path.basename(prefix)) && name.endsWith('.pgm'))
    .sort()
    .map((name) => shade(readFileSync(path.join(workDir, name))));
}

/** A binary PGM (P5): header "P5 width height maxval" then one byte per pixel. */
function shade(pgm: Buffer): PageShade {
  const header = pgm.toString('latin1', 0, 64).match(/^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/);
  if (!header) throw new Error('not a binary PGM image');
  const [whole, width, height] = header;
  const pixels = pgm.subarray(whole.length, whole.length + Number(width) * Number(height));
  let white = 0;
  let darkest = 255;
  for (const value of pixels) {
    if (value >= 240) white += 1;
    if (value < darkest) darkest = value;
  }
  return { whiteShare: white / pixels.length, darkest };
}

/** A short Markdown report with a heading, a table and code: what the print tests export. */
export const SAMPLE_REPORT = [
  '# Findings of the review',
  '',
  'The bracket holds under the rated load.',
  '',
  '| Part | Result |',
  '|---|---|',
  '| bracket | passed |',
  '',
  '```',
  'max_stress = 182 MPa',
  '```',
].join('\n');
