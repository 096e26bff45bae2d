// The DXF drawings of the viewer's tests, written by tools/fixtures/dxf with Debian's ezdxf.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { repoRoot } from './paths.ts';

export const DXF_FIXTURE_SCRIPT = path.join(
  repoRoot,
  'tools',
  'fixtures',
  'dxf',
  'make_dxf_fixtures.py',
);

/** Writes the small drawings (and with `large` the benchmark's) into a folder. */
export function makeDxfFixtures(folder: string, large = false): void {
  execFileSync('/usr/bin/python3', [DXF_FIXTURE_SCRIPT, folder, ...(large ? ['--large'] : [])], {
    stdio: 'inherit',
  });
}

export const readFixture = (folder: string, name: string) =>
  new Uint8Array(readFileSync(path.join(folder, name)));

/** The labels and layers the GBK drawing holds (see the fixture script). */
export const GBK_LABELS = ['墙体标注', '门窗 120×80'];
export const GBK_LAYERS = ['墙体', '标注', '门窗'];
