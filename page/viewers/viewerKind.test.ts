import { describe, expect, it } from 'vitest';
import { isArchiveName } from './archive/archiveName';
import { viewerKind } from './viewerKind';

describe('viewer kind', () => {
  it.each([
    ['Model.STP', 'step'],
    ['part.step', 'step'],
    ['drawing.DXF', 'dxf'],
    ['README.MARKDOWN', 'markdown'],
    ['docs/report.md', 'markdown'],
    ['model.step.txt', null],
    ['photo.png', null],
    ['report.pdf', null],
    ['bundle.zip', null],
    ['md', null],
  ])('%s → %s', (name, kind) => {
    expect(viewerKind(name)).toBe(kind);
  });
});

describe('archive rule', () => {
  it.each([
    ['backup.TAR.GZ', true],
    ['data.tgz', true],
    ['a.zip', true],
    ['a.7z', true],
    ['x.tar.xz', true],
    ['data.gz', false],
    ['data.tar.zst', false],
    ['model.step', false],
  ])('%s → %s', (name, archive) => {
    expect(isArchiveName(name)).toBe(archive);
  });
});
