import { BufferGeometry, Color, Mesh, type MeshStandardMaterial } from 'three';
import { describe, expect, it } from 'vitest';
import { buildModel, colorOf, DEFAULT_PART_COLOR, isEdges, materialPlan } from './stepModel';
import type { FaceRange, MeshRecord, Rgb } from './stepProtocol';

const RED: Rgb = [1, 0, 0];
const GREEN: Rgb = [0, 1, 0];
const GREY: Rgb = [0.5, 0.5, 0.5];

const face = (first: number, last: number, color: Rgb | null): FaceRange => ({
  first,
  last,
  color,
});

/** A unit cube's two faces (z = 0 and z = 1) as four triangles, optionally with normals. */
function slab(overrides: Partial<MeshRecord> = {}): MeshRecord {
  const position = new Float32Array([
    0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1,
  ]);
  return {
    name: 'slab',
    color: null,
    position,
    normal: null,
    index: new Uint32Array([0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7]),
    faces: [face(0, 1, null), face(2, 3, null)],
    ...overrides,
  };
}

describe('material plan of a part', () => {
  const hexes = (colors: Color[]) => colors.map((c) => c.getHexString());

  it.each([
    ['no coloured face', [face(0, 1, null), face(2, 5, null)], ['808080'], []],
    [
      'every face in the part colour',
      [face(0, 1, GREY), face(2, 5, GREY)],
      ['808080'],
      [
        [0, 6, 0],
        [6, 12, 0],
      ],
    ],
    [
      'faces sharing colours, one uncoloured',
      [face(0, 1, RED), face(2, 2, null), face(3, 4, GREEN), face(5, 9, RED)],
      ['808080', 'ff0000', '00ff00'],
      [
        [0, 6, 1],
        [6, 3, 0],
        [9, 6, 2],
        [15, 15, 1],
      ],
    ],
  ])('%s', (_, faces, colors, groups) => {
    const plan = materialPlan(colorOf(GREY), faces as FaceRange[]);
    expect(hexes(plan.colors)).toEqual(colors);
    expect(plan.groups.map((g) => [g.start, g.count, g.materialIndex])).toEqual(groups);
  });

  it('uses the default part colour for a part without one', () => {
    expect(colorOf(null).getHex()).toBe(DEFAULT_PART_COLOR);
  });
});

describe('building the model', () => {
  it('makes one mesh and one edge set per part and counts their triangles', () => {
    const model = buildModel([slab({ name: 'a' }), slab({ name: 'b', faces: [] })]);
    expect(model.parts).toBe(2);
    expect(model.triangles).toBe(8);
    const meshes = model.group.children.filter((c): c is Mesh => c instanceof Mesh);
    expect(meshes.map((m) => m.name)).toEqual(['a', 'b']);
    expect(model.group.children.filter(isEdges)).toHaveLength(2);
  });

  it('computes vertex normals when the part has none, and keeps given ones', () => {
    const [computed] = buildModel([slab()]).group.children as Mesh[];
    const normals = (computed!.geometry as BufferGeometry).getAttribute('normal');
    expect(normals).toBeDefined();
    // The bottom face's first vertex: its two triangles face -z or +z, never zero.
    expect(Math.abs(normals.getZ(0))).toBeCloseTo(1);

    const given = new Float32Array(24).fill(0.5);
    const [kept] = buildModel([slab({ normal: given })]).group.children as Mesh[];
    expect((kept!.geometry as BufferGeometry).getAttribute('normal').array).toBe(given);
  });

  it('gives differently coloured faces their own materials and draw groups', () => {
    const record = slab({ color: GREY, faces: [face(0, 1, RED), face(2, 3, GREY)] });
    const [mesh] = buildModel([record]).group.children as Mesh[];
    const materials = mesh!.material as MeshStandardMaterial[];
    expect(materials.map((m) => m.color.getHexString())).toEqual(['808080', 'ff0000']);
    expect(mesh!.geometry.groups).toEqual([
      { start: 0, count: 6, materialIndex: 1 },
      { start: 6, count: 6, materialIndex: 0 },
    ]);
    expect(materials[0]).toMatchObject({ metalness: 0.15, roughness: 0.6, polygonOffset: true });
  });
});
