// A part's feature edges: the triangle edges whose two faces meet at more than the threshold
// angle, and the edges that only one triangle has (the open borders). The same lines as the
// scene library's EdgesGeometry, which welds corners by their position rounded to 1e-4 so
// that the faces of a part, each triangulated with its own vertices, meet at shared edges.
// That one keys every corner and every edge by a string; a model of thousands of parts spent
// seconds on it. Here each vertex is welded once, by number, and edges are keyed by the pair
// of welded ids, so the work is a few typed-array reads per triangle.

/** Corners closer than this (per axis, after rounding) are the same point. */
const WELD_PRECISION = 1e4;

/**
 * An id per vertex: vertices whose positions round to the same point share it. Open
 * addressing over the rounded coordinates, compared exactly (the hash only spreads them).
 */
function weldedIds(position: Float32Array): { ids: Int32Array; count: number } {
  const vertices = position.length / 3;
  const ids = new Int32Array(vertices);
  let capacity = 16;
  while (capacity < vertices * 2) capacity *= 2;
  const mask = capacity - 1;
  const slotId = new Int32Array(capacity).fill(-1);
  const slotKey = new Float64Array(capacity * 3);
  let count = 0;
  for (let v = 0; v < vertices; v += 1) {
    const x = Math.round(position[v * 3]! * WELD_PRECISION);
    const y = Math.round(position[v * 3 + 1]! * WELD_PRECISION);
    const z = Math.round(position[v * 3 + 2]! * WELD_PRECISION);
    let slot =
      (Math.imul(x | 0, 73856093) ^ Math.imul(y | 0, 19349663) ^ Math.imul(z | 0, 83492791)) & mask;
    for (;;) {
      const id = slotId[slot]!;
      if (id === -1) {
        slotId[slot] = count;
        slotKey[slot * 3] = x;
        slotKey[slot * 3 + 1] = y;
        slotKey[slot * 3 + 2] = z;
        ids[v] = count;
        count += 1;
        break;
      }
      if (slotKey[slot * 3] === x && slotKey[slot * 3 + 1] === y && slotKey[slot * 3 + 2] === z) {
        ids[v] = id;
        break;
      }
      slot = (slot + 1) & mask;
    }
  }
  return { ids, count };
}

/**
 * The line segments (x, y, z of both ends, one after the other) of the part's feature edges
 * at `thresholdDegrees`.
 */
export function featureEdges(
  position: Float32Array,
  index: Uint32Array,
  thresholdDegrees: number,
): Float32Array {
  const thresholdDot = Math.cos((thresholdDegrees * Math.PI) / 180);
  const { ids, count } = weldedIds(position);
  const triangles = index.length / 3;
  const normals = new Float64Array(triangles * 3);
  // An edge seen once so far, from its start to its end (welded ids), gives the triangle that
  // has it; -1 once its second triangle has matched it.
  const open = new Map<number, number>();
  const lines: number[] = [];
  const push = (a: number, b: number) => {
    lines.push(position[a * 3]!, position[a * 3 + 1]!, position[a * 3 + 2]!);
    lines.push(position[b * 3]!, position[b * 3 + 1]!, position[b * 3 + 2]!);
  };
  for (let t = 0; t < triangles; t += 1) {
    const a = index[t * 3]!;
    const b = index[t * 3 + 1]!;
    const c = index[t * 3 + 2]!;
    const wa = ids[a]!;
    const wb = ids[b]!;
    const wc = ids[c]!;
    // A triangle whose corners weld together has no area and no direction: it has no edges.
    if (wa === wb || wb === wc || wc === wa) continue;
    const ux = position[a * 3]! - position[b * 3]!;
    const uy = position[a * 3 + 1]! - position[b * 3 + 1]!;
    const uz = position[a * 3 + 2]! - position[b * 3 + 2]!;
    const vx = position[c * 3]! - position[b * 3]!;
    const vy = position[c * 3 + 1]! - position[b * 3 + 1]!;
    const vz = position[c * 3 + 2]! - position[b * 3 + 2]!;
    let nx = vy * uz - vz * uy;
    let ny = vz * ux - vx * uz;
    let nz = vx * uy - vy * ux;
    const length = Math.sqrt(nx * nx + ny * ny + nz * nz);
    if (length > 0) {
      const scale = 1 / length;
      nx *= scale;
      ny *= scale;
      nz *= scale;
    }
    normals[t * 3] = nx;
    normals[t * 3 + 1] = ny;
    normals[t * 3 + 2] = nz;
    const corners = [a, b, c];
    const welded = [wa, wb, wc];
    for (let j = 0; j < 3; j += 1) {
      const k = (j + 1) % 3;
      const reverseKey = welded[k]! * count + welded[j]!;
      const reverse = open.get(reverseKey);
      if (reverse !== undefined && reverse !== -1) {
        // The neighbour across this edge: a line where the two faces bend apart enough.
        const dot =
          nx * normals[reverse * 3]! +
          ny * normals[reverse * 3 + 1]! +
          nz * normals[reverse * 3 + 2]!;
        if (dot <= thresholdDot) push(corners[j]!, corners[k]!);
        open.set(reverseKey, -1);
      } else {
        const key = welded[j]! * count + welded[k]!;
        if (!open.has(key)) open.set(key, t);
      }
    }
  }
  // The edges no second triangle shares are the part's open borders.
  for (const [key, t] of open) {
    if (t === -1) continue;
    const start = Math.floor(key / count);
    const end = key - start * count;
    push(cornerOf(index, ids, t, start), cornerOf(index, ids, t, end));
  }
  return new Float32Array(lines);
}

/** The vertex of triangle `t` whose welded id is `id`. */
function cornerOf(index: Uint32Array, ids: Int32Array, t: number, id: number): number {
  for (let j = 0; j < 3; j += 1) {
    const vertex = index[t * 3 + j]!;
    if (ids[vertex] === id) return vertex;
  }
  throw new Error('feature edges: an edge names a corner its triangle does not have');
}
