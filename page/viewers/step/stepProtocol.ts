// The messages between the page and the STEP worker: the page sends the importer's WebAssembly
// and the file's bytes (a copy), both transferred; the worker answers once with the model's
// meshes or with a failure text.

export type Rgb = [number, number, number];

/** The triangles first..last (inclusive) of one boundary face, with the face's own colour. */
export interface FaceRange {
  first: number;
  last: number;
  color: Rgb | null;
}

/** One part of the model, in millimetres. */
export interface MeshRecord {
  name: string;
  color: Rgb | null;
  position: Float32Array;
  normal: Float32Array | null;
  index: Uint32Array;
  faces: FaceRange[];
}

/** The worker reads no asset itself: inside the shell only the page has the fast way to them. */
export interface StepRequest {
  wasm: ArrayBuffer;
  file: Uint8Array;
}

export type StepReply = { ok: true; meshes: MeshRecord[] } | { ok: false; error: string };

/** The buffers a reply hands over to the page instead of copying them. */
export function replyTransfer(reply: StepReply): ArrayBuffer[] {
  if (!reply.ok) return [];
  return reply.meshes.flatMap((mesh) =>
    [mesh.position, mesh.normal, mesh.index].flatMap((array) =>
      array ? [array.buffer as ArrayBuffer] : [],
    ),
  );
}
