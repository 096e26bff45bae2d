import { describe, expect, it, vi } from 'vitest';
import { importStep, UNREADABLE_STEP, type ImportResult } from './stepImport';
import { replyTransfer } from './stepProtocol';

const importer = (result: ImportResult | Error) => ({
  ReadStepFile: vi.fn(() => {
    if (result instanceof Error) throw result;
    return result;
  }),
});

describe('the import inside the worker', () => {
  it('reads in millimetres with the viewer’s deflections and makes 32-bit mesh records', () => {
    const occt = importer({
      success: true,
      meshes: [
        {
          name: 'plate',
          color: [0.5, 0.5, 0.5],
          brep_faces: [
            { first: 0, last: 0, color: [1, 0, 0] },
            { first: 1, last: 1, color: null },
          ],
          attributes: {
            position: { array: [0, 0, 0, 1, 0, 0, 1, 1, 0] },
            normal: { array: [0, 0, 1, 0, 0, 1, 0, 0, 1] },
          },
          index: { array: [0, 1, 2] },
        },
        { attributes: { position: { array: [0, 0, 0] } }, index: { array: [] } },
      ],
    });
    const bytes = new Uint8Array([1]);
    const reply = importStep(occt, bytes);
    expect(occt.ReadStepFile).toHaveBeenCalledWith(bytes, {
      linearUnit: 'millimeter',
      linearDeflectionType: 'bounding_box_ratio',
      linearDeflection: 0.001,
      angularDeflection: 0.5,
    });
    if (!reply.ok) throw new Error(reply.error);
    const [plate, bare] = reply.meshes;
    expect(plate!.position).toBeInstanceOf(Float32Array);
    expect(plate!.normal).toBeInstanceOf(Float32Array);
    expect(plate!.index).toBeInstanceOf(Uint32Array);
    expect(plate).toMatchObject({ name: 'plate', color: [0.5, 0.5, 0.5] });
    expect(plate!.faces).toEqual([
      { first: 0, last: 0, color: [1, 0, 0] },
      { first: 1, last: 1, color: null },
    ]);
    expect(bare).toMatchObject({ name: '', color: null, normal: null, faces: [] });
    // Every array goes back by transfer: three for the first part, two for the bare one.
    expect(replyTransfer(reply)).toHaveLength(5);
  });

  it.each([
    ['reports no success', importer({ success: false }), UNREADABLE_STEP],
    ['throws', importer(new Error('memory access out of bounds')), 'memory access out of bounds'],
  ])('fails with a message when the importer %s', (_, occt, error) => {
    expect(importStep(occt, new Uint8Array(1))).toEqual({ ok: false, error });
  });
});
