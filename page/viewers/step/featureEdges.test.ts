import { BufferAttribute, BufferGeometry, EdgesGeometry } from 'three';
import { describe, expect, it } from 'vitest';
import { featureEdges } from './featureEdges';

interface Part {
  position: number[];
  index: number[];
}

/** Appends a face with its own vertices (as the importer gives each boundary face). */
function face(part: Part, corners: number[][], triangles: number[][]): void {
  const first = part.position.length / 3;
  for (const corner of corners) part.position.push(...corner);
  for (const triangle of triangles) part.index.push(...triangle.map((i) => i + first));
}

function box(): Part {
  const part: Part = { position: [], index: [] };
  const c = (x: number, y: number, z: number) => [x, y, z];
  const quads = [
    [c(0, 0, 0), c(0, 1, 0), c(1, 1, 0), c(1, 0, 0)],
    [c(0, 0, 1), c(1, 0, 1), c(1, 1, 1), c(0, 1, 1)],
    [c(0, 0, 0), c(1, 0, 0), c(1, 0, 1), c(0, 0, 1)],
    [c(0, 1, 0), c(0, 1, 1), c(1, 1, 1), c(1, 1, 0)],
    [c(0, 0, 0), c(0, 0, 1), c(0, 1, 1), c(0, 1, 0)],
    [c(1, 0, 0), c(1, 1, 0), c(1, 1, 1), c(1, 0, 1)],
  ];
  for (const quad of quads) {
    face(part, quad, [
      [0, 1, 2],
      [0, 2, 3],
    ]);
  }
  return part;
}

/** A cylinder side in two faces (a seam), open at both ends; `noise` moves the seam's copies. */
function cylinder(segments: number, noise: number): Part {
  const part: Part = { position: [], index: [] };
  const at = (i: number, z: number, shift: number) => {
    const angle = (2 * Math.PI * i) / segments;
    return [Math.cos(angle) + shift, Math.sin(angle), z];
  };
  const half = segments / 2;
  for (const [from, shift] of [
    [0, 0],
    [half, noise],
  ] as const) {
    const corners: number[][] = [];
    for (let i = 0; i <= half; i += 1) corners.push(at(from + i, 0, shift), at(from + i, 2, shift));
    const triangles: number[][] = [];
    for (let i = 0; i < half; i += 1) {
      triangles.push([i * 2, i * 2 + 2, i * 2 + 1], [i * 2 + 1, i * 2 + 2, i * 2 + 3]);
    }
    face(part, corners, triangles);
  }
  return part;
}

/** A crumpled sheet: a grid whose heights jump, so some inner edges bend and some do not. */
function crumpled(size: number, seed: number): Part {
  const part: Part = { position: [], index: [] };
  let state = seed;
  const random = () => (state = (Math.imul(state, 1103515245) + 12345) >>> 0) / 2 ** 32;
  const corners: number[][] = [];
  for (let y = 0; y <= size; y += 1) {
    for (let x = 0; x <= size; x += 1) corners.push([x, y, random() < 0.3 ? random() : 0]);
  }
  const triangles: number[][] = [];
  for (let y = 0; y < size; y += 1) {
    for (let x = 0; x < size; x += 1) {
      const i = y * (size + 1) + x;
      triangles.push([i, i + 1, i + size + 1], [i + 1, i + size + 2, i + size + 1]);
    }
  }
  // A sliver whose corners weld into one point: no direction, no edges.
  corners.push([0, 0, 5], [0.00001, 0, 5], [0, 1, 5]);
  const n = corners.length;
  triangles.push([n - 3, n - 2, n - 1]);
  face(part, corners, triangles);
  return part;
}

/** Each segment once, ends in a fixed order, rounded past float noise, sorted. */
function segments(lines: ArrayLike<number>): string[] {
  const out: string[] = [];
  for (let i = 0; i < lines.length; i += 6) {
    const ends = [0, 3]
      .map((o) => [0, 1, 2].map((k) => lines[i + o + k]!.toFixed(4)).join(','))
      .sort();
    out.push(ends.join(' '));
  }
  return out.sort();
}

function sceneLibraryEdges(part: Part, threshold: number): string[] {
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(new Float32Array(part.position), 3));
  geometry.setIndex(new BufferAttribute(new Uint32Array(part.index), 1));
  return segments(new EdgesGeometry(geometry, threshold).getAttribute('position').array);
}

describe("a part's feature edges", () => {
  it.each([
    ['a box of six faces', box(), 20, 12],
    ['a cylinder side in two faces, at 20°', cylinder(24, 0), 20, 48],
    ['a cylinder side whose seam copies differ by float noise', cylinder(24, 1e-6), 20, 48],
    ['a cylinder side at 10°, where its facets bend enough', cylinder(24, 0), 10, 48 + 24],
    ['a crumpled sheet with a sliver', crumpled(12, 7), 20, null],
  ] as const)('of %s are the lines the scene library draws', (_, part, threshold, count) => {
    const ours = segments(
      featureEdges(new Float32Array(part.position), new Uint32Array(part.index), threshold),
    );
    expect(ours).toEqual(sceneLibraryEdges(part, threshold));
    if (count !== null) expect(ours).toHaveLength(count);
  });
});
