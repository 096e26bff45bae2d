// Just enough DXF reading and writing for the demo agent: it reads the extents and layers of
// the drawings it gets, and writes a small drawing and a matching solid of its own.

export interface DrawingFacts {
  layers: string[];
  entities: number;
  /** Extents over the points found, or null when the drawing holds none. */
  extents: { minX: number; minY: number; maxX: number; maxY: number } | null;
}

/** Reads group-code/value pairs of an ASCII DXF and collects its layers, entities and extents. */
export function readDrawing(text: string): DrawingFacts {
  const lines = text.split(/\r?\n/);
  const layers = new Set<string>();
  let entities = 0;
  let inEntities = false;
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = Number.parseInt(lines[i]!.trim(), 10);
    const value = lines[i + 1]!.trim();
    if (code === 2 && value === 'ENTITIES') inEntities = true;
    if (code === 0 && value === 'ENDSEC') inEntities = false;
    if (!inEntities) continue;
    if (code === 0 && value !== 'SECTION') entities += 1;
    if (code === 8) layers.add(value);
    const number = Number.parseFloat(value);
    if (!Number.isFinite(number)) continue;
    if (code === 10 || code === 11) {
      minX = Math.min(minX, number);
      maxX = Math.max(maxX, number);
    }
    if (code === 20 || code === 21) {
      minY = Math.min(minY, number);
      maxY = Math.max(maxY, number);
    }
  }
  const extents =
    Number.isFinite(minX) && Number.isFinite(minY) ? { minX, minY, maxX, maxY } : null;
  return { layers: [...layers].sort(), entities, extents };
}

function pairs(entries: [number, string | number][]): string {
  return entries.map(([code, value]) => `${code}\n${value}`).join('\n');
}

function layerTable(names: [string, number][]): string {
  const rows = names.map(([name, colour]) =>
    pairs([
      [0, 'LAYER'],
      [2, name],
      [70, 0],
      [62, colour],
      [6, 'CONTINUOUS'],
    ]),
  );
  return [
    pairs([
      [0, 'TABLE'],
      [2, 'LAYER'],
      [70, names.length],
    ]),
    ...rows,
    pairs([[0, 'ENDTAB']]),
  ].join('\n');
}

function line(layer: string, x1: number, y1: number, x2: number, y2: number): string {
  return pairs([
    [0, 'LINE'],
    [8, layer],
    [10, x1],
    [20, y1],
    [30, 0],
    [11, x2],
    [21, y2],
    [31, 0],
  ]);
}

/** A plate outline of the given size with a centred hole and a centre-line layer (DXF R12). */
export function plateDrawing(width: number, height: number): string {
  const radius = Math.max(1, Math.min(width, height) / 6);
  const cx = width / 2;
  const cy = height / 2;
  const entities = [
    line('OUTLINE', 0, 0, width, 0),
    line('OUTLINE', width, 0, width, height),
    line('OUTLINE', width, height, 0, height),
    line('OUTLINE', 0, height, 0, 0),
    pairs([
      [0, 'CIRCLE'],
      [8, 'HOLES'],
      [10, cx],
      [20, cy],
      [30, 0],
      [40, radius],
    ]),
    line('CENTER', cx - radius * 1.5, cy, cx + radius * 1.5, cy),
    line('CENTER', cx, cy - radius * 1.5, cx, cy + radius * 1.5),
  ];
  return (
    [
      pairs([
        [0, 'SECTION'],
        [2, 'HEADER'],
        [9, '$ACADVER'],
        [1, 'AC1009'],
        [0, 'ENDSEC'],
      ]),
      pairs([
        [0, 'SECTION'],
        [2, 'TABLES'],
      ]),
      layerTable([
        ['OUTLINE', 7],
        ['HOLES', 1],
        ['CENTER', 3],
      ]),
      pairs([[0, 'ENDSEC']]),
      pairs([
        [0, 'SECTION'],
        [2, 'ENTITIES'],
      ]),
      ...entities,
      pairs([
        [0, 'ENDSEC'],
        [0, 'EOF'],
      ]),
    ].join('\n') + '\n'
  );
}
