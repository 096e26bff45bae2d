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

/**
 * A DXF file of `size` bytes that breaks off inside its entities: a header, then comment groups
 * of 1 MiB lines up to the size, and no end of file. Written as text in a moment, where a drawing
 * of that size from ezdxf would take minutes.
 */
export function cutOffDxf(size: number): Uint8Array {
  const head = new TextEncoder().encode(
    '0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1018\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n',
  );
  const bytes = new Uint8Array(size).fill(0x78); // 'x'
  bytes.set(head);
  const line = 1024 * 1024;
  // Each comment is `999` and a value line; the filler between them is the value.
  for (let at = head.length; at + 5 < size; at += line) {
    bytes.set(new TextEncoder().encode('999\n'), at);
    bytes[Math.min(size, at + line) - 1] = 0x0a;
  }
  return bytes;
}
