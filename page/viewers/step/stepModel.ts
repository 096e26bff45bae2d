// Turns the worker's mesh records into a group of parts: one mesh per record with its
// materials, plus the part's feature edges as a separate line set.
import {
  BufferAttribute,
  BufferGeometry,
  Color,
  DoubleSide,
  Group,
  LineBasicMaterial,
  LineSegments,
  Mesh,
  MeshStandardMaterial,
  SRGBColorSpace,
  type Material,
} from 'three';
import { featureEdges } from './featureEdges';
import type { FaceRange, MeshRecord, Rgb } from './stepProtocol';

export const DEFAULT_PART_COLOR = 0xb7c3cf;
export const EDGE_COLOR = 0x1b2430;
export const EDGE_THRESHOLD_DEGREES = 20;

/** The model's shaded surfaces: lit, both sides, pushed back a little so edges stay on top. */
export function partMaterial(color: Color): MeshStandardMaterial {
  return new MeshStandardMaterial({
    color,
    metalness: 0.15,
    roughness: 0.6,
    side: DoubleSide,
    polygonOffset: true,
    polygonOffsetFactor: 1,
    polygonOffsetUnits: 1,
  });
}

/** The importer's colours are display (sRGB) values, like the default's hex. */
export function colorOf(rgb: Rgb | null): Color {
  if (!rgb) return new Color(DEFAULT_PART_COLOR);
  return new Color().setRGB(rgb[0], rgb[1], rgb[2], SRGBColorSpace);
}

export interface DrawGroup {
  start: number;
  count: number;
  materialIndex: number;
}

/**
 * Which colours a part needs and which triangles use which: entry 0 is the part's own colour;
 * each further distinct face colour is added once. Without any coloured face, no draw groups.
 */
export function materialPlan(
  base: Color,
  faces: FaceRange[],
): { colors: Color[]; groups: DrawGroup[] } {
  if (!faces.some((face) => face.color)) return { colors: [base], groups: [] };
  const colors = [base];
  const byHex = new Map([[base.getHexString(), 0]]);
  const groups = faces.map((face) => {
    const color = face.color ? colorOf(face.color) : base;
    const hex = color.getHexString();
    let materialIndex = byHex.get(hex);
    if (materialIndex === undefined) {
      materialIndex = colors.length;
      colors.push(color);
      byHex.set(hex, materialIndex);
    }
    return { start: face.first * 3, count: (face.last - face.first + 1) * 3, materialIndex };
  });
  return { colors, groups };
}

export function partGeometry(record: MeshRecord): BufferGeometry {
  const geometry = new BufferGeometry();
  geometry.setAttribute('position', new BufferAttribute(record.position, 3));
  if (record.normal) geometry.setAttribute('normal', new BufferAttribute(record.normal, 3));
  geometry.setIndex(new BufferAttribute(record.index, 1));
  if (!record.normal) geometry.computeVertexNormals();
  return geometry;
}

/** The part's feature edges as a line geometry (see ./featureEdges). */
export function edgeGeometry(record: MeshRecord): BufferGeometry {
  const geometry = new BufferGeometry();
  const lines = featureEdges(record.position, record.index, EDGE_THRESHOLD_DEGREES);
  geometry.setAttribute('position', new BufferAttribute(lines, 3));
  return geometry;
}

export interface BuiltModel {
  group: Group;
  triangles: number;
  parts: number;
}

/** Children of the model that draw feature edges (the edges switch shows and hides them). */
export const isEdges = (object: { userData: Record<string, unknown> }) =>
  object.userData.edges === true;

export function buildModel(records: MeshRecord[]): BuiltModel {
  const group = new Group();
  let triangles = 0;
  for (const record of records) {
    const geometry = partGeometry(record);
    triangles += record.index.length / 3;
    const plan = materialPlan(colorOf(record.color), record.faces);
    let material: Material | Material[];
    if (plan.groups.length === 0) {
      material = partMaterial(plan.colors[0]!);
    } else {
      material = plan.colors.map(partMaterial);
      for (const g of plan.groups) geometry.addGroup(g.start, g.count, g.materialIndex);
    }
    const mesh = new Mesh(geometry, material);
    mesh.name = record.name;
    group.add(mesh);
    const edges = new LineSegments(
      edgeGeometry(record),
      new LineBasicMaterial({ color: EDGE_COLOR }),
    );
    edges.userData.edges = true;
    group.add(edges);
  }
  return { group, triangles, parts: records.length };
}

/** Releases every geometry and material under the group. */
export function disposeModel(group: Group): void {
  group.traverse((object) => {
    if (object instanceof Mesh || object instanceof LineSegments) {
      object.geometry.dispose();
      const materials: Material[] = Array.isArray(object.material)
        ? object.material
        : [object.material];
      for (const material of materials) material.dispose();
    }
  });
}
