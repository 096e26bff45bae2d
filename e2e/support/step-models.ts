// STEP models for the viewer's tests, written by the fixture tool on Debian's OpenCASCADE
// (built once into build/step-fixture), and what the importer itself makes of a file, to hold
// the viewer's figures against. Also the colour census of a screenshot that both the Chromium
// and the real-shell tests run inside the page.
import { execFile, execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import path from 'node:path';
import { promisify } from 'node:util';
import { repoRoot } from './paths.ts';

const run = promisify(execFile);

export type StepModelKind = 'coloured-box' | 'same-colour' | 'assembly' | 'point' | 'empty';

let tool: string | null = null;

/** Writes a model of the kind into `dir`; `large` takes a part count. Gives the file's path. */
export function writeStepModel(dir: string, kind: StepModelKind | 'large', count?: number): string {
  tool ??= execFileSync('bash', [path.join(repoRoot, 'tools/fixtures/step/build.sh')], {
    encoding: 'utf8',
  }).trim();
  const out = path.join(dir, `${kind}${count ?? ''}.step`);
  execFileSync(tool, [kind, out, ...(count ? [String(count)] : [])], { stdio: 'ignore' });
  return out;
}

// Run in a child process: the import is synchronous and would stall the test's own backend.
const COUNT_SCRIPT = `
  const [file, importerPath] = process.argv.slice(1);
  require(importerPath)().then((occt) => {
    const result = occt.ReadStepFile(new Uint8Array(require('node:fs').readFileSync(file)), {
      linearUnit: 'millimeter',
      linearDeflectionType: 'bounding_box_ratio',
      linearDeflection: 0.001,
      angularDeflection: 0.5,
    });
    if (!result.success) process.exit(3);
    const triangles = result.meshes.reduce((sum, mesh) => sum + mesh.index.array.length / 3, 0);
    process.stdout.write(JSON.stringify({ parts: result.meshes.length, triangles }));
  });
`;

/** Parts and triangles as occt-import-js counts them with the viewer's parameters. */
export async function importerCounts(file: string): Promise<{ parts: number; triangles: number }> {
  const importerPath = createRequire(path.join(repoRoot, 'page', 'package.json')).resolve(
    'occt-import-js',
  );
  const { stdout } = await run(process.execPath, ['-e', COUNT_SCRIPT, file, importerPath], {
    maxBuffer: 1024 * 1024,
  });
  return JSON.parse(stdout) as { parts: number; triangles: number };
}

export interface ColourCensus {
  red: number;
  green: number;
  blue: number;
  magenta: number;
  pixels: number;
}

/**
 * Counts the strongly red, green, blue and magenta pixels of a PNG (base64), shading allowed
 * for. Runs inside the page: it is passed to the browser as a function, so it uses nothing
 * from this module.
 */
export function colourCensus(png: string): Promise<ColourCensus> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d')!;
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, image.width, image.height).data;
      const census = { red: 0, green: 0, blue: 0, magenta: 0, pixels: image.width * image.height };
      for (let i = 0; i < data.length; i += 4) {
        const r = data[i]!;
        const g = data[i + 1]!;
        const b = data[i + 2]!;
        if (r > 50 && b > 50 && g < 0.5 * Math.min(r, b)) census.magenta += 1;
        else if (r > 50 && g < 0.5 * r && b < 0.5 * r) census.red += 1;
        else if (g > 50 && r < 0.5 * g && b < 0.5 * g) census.green += 1;
        else if (b > 50 && r < 0.5 * b && g < 0.5 * b) census.blue += 1;
      }
      resolve(census);
    };
    image.onerror = () => reject(new Error('the screenshot could not be decoded'));
    image.src = `data:image/png;base64,${png}`;
  });
}
