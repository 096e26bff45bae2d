// The STEP import inside the worker: the importer's call with the viewer's tessellation
// parameters, and its meshes turned into the records the page builds its scene from.
import type { FaceRange, MeshRecord, Rgb, StepReply } from './stepProtocol';

/** Millimetres; a chord deviation of 0.001 of the model's bounding box; 0.5 rad of angle. */
export const STEP_IMPORT_PARAMS = {
  linearUnit: 'millimeter',
  linearDeflectionType: 'bounding_box_ratio',
  linearDeflection: 0.001,
  angularDeflection: 0.5,
} as const;

export const UNREADABLE_STEP = 'The STEP file could not be read.';

type NumberList = ArrayLike<number>;

/** What the importer gives for one mesh (only the fields the viewer reads). */
export interface ImportedMesh {
  name?: string;
  color?: NumberList;
  brep_faces?: { first: number; last: number; color?: NumberList | null }[];
  attributes: { position: { array: NumberList }; normal?: { array: NumberList } };
  index: { array: NumberList };
}

export interface ImportResult {
  success: boolean;
  meshes?: ImportedMesh[];
}

export interface StepImporter {
  ReadStepFile(bytes: Uint8Array, params: typeof STEP_IMPORT_PARAMS | null): ImportResult;
}

const rgb = (color: NumberList | null | undefined): Rgb | null =>
  color && color.length >= 3 ? [color[0]!, color[1]!, color[2]!] : null;

export function meshRecord(mesh: ImportedMesh): MeshRecord {
  const normals = mesh.attributes.normal?.array;
  const faces: FaceRange[] = (mesh.brep_faces ?? []).map((face) => ({
    first: face.first,
    last: face.last,
    color: rgb(face.color),
  }));
  return {
    name: mesh.name ?? '',
    color: rgb(mesh.color),
    position: Float32Array.from(mesh.attributes.position.array),
    normal: normals && normals.length > 0 ? Float32Array.from(normals) : null,
    index: Uint32Array.from(mesh.index.array),
    faces,
  };
}

function failureText(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

/** Imports one file; every failure becomes a failure reply. */
export function importStep(importer: StepImporter, bytes: Uint8Array): StepReply {
  try {
    const result = importer.ReadStepFile(bytes, STEP_IMPORT_PARAMS);
    if (!result.success) return { ok: false, error: UNREADABLE_STEP };
    return { ok: true, meshes: (result.meshes ?? []).map(meshRecord) };
  } catch (error) {
    return { ok: false, error: failureText(error) };
  }
}

export function failureReply(error: unknown): StepReply {
  return { ok: false, error: failureText(error) };
}
