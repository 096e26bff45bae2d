// Writes a box-shaped solid as an ISO 10303-21 (STEP AP214) boundary representation: eight
// vertices, twelve straight edges and six planar faces with outward normals.

type Vec = [number, number, number];

class StepWriter {
  private readonly lines: string[] = [];
  private next = 1;

  add(entity: string): string {
    const id = `#${this.next++}`;
    this.lines.push(`${id}=${entity};`);
    return id;
  }

  body(): string {
    return this.lines.join('\n');
  }
}

const real = (value: number) => {
  const text = value.toString();
  return /[.eE]/.test(text) ? text : `${text}.`;
};
const triple = ([x, y, z]: Vec) => `(${real(x)},${real(y)},${real(z)})`;

export function boxSolid(name: string, size: Vec, timestamp = new Date().toISOString()): string {
  const [w, d, h] = size;
  const s = new StepWriter();
  const appContext = s.add("APPLICATION_CONTEXT('automotive design')");
  s.add(
    `APPLICATION_PROTOCOL_DEFINITION('international standard','automotive_design',2000,${appContext})`,
  );
  const productContext = s.add(`PRODUCT_CONTEXT('',${appContext},'mechanical')`);
  const product = s.add(`PRODUCT('${name}','${name}','',(${productContext}))`);
  const formation = s.add(`PRODUCT_DEFINITION_FORMATION('','',${product})`);
  const definitionContext = s.add(
    `PRODUCT_DEFINITION_CONTEXT('part definition',${appContext},'design')`,
  );
  const definition = s.add(`PRODUCT_DEFINITION('design','',${formation},${definitionContext})`);
  const shape = s.add(`PRODUCT_DEFINITION_SHAPE('','',${definition})`);
  const lengthUnit = s.add('(LENGTH_UNIT()NAMED_UNIT(*)SI_UNIT(.MILLI.,.METRE.))');
  const angleUnit = s.add('(NAMED_UNIT(*)PLANE_ANGLE_UNIT()SI_UNIT($,.RADIAN.))');
  const solidAngleUnit = s.add('(NAMED_UNIT(*)SI_UNIT($,.STERADIAN.)SOLID_ANGLE_UNIT())');
  const uncertainty = s.add(
    `UNCERTAINTY_MEASURE_WITH_UNIT(LENGTH_MEASURE(1.E-07),${lengthUnit},'distance_accuracy_value','confusion accuracy')`,
  );
  const geometryContext = s.add(
    `(GEOMETRIC_REPRESENTATION_CONTEXT(3)GLOBAL_UNCERTAINTY_ASSIGNED_CONTEXT((${uncertainty}))` +
      `GLOBAL_UNIT_ASSIGNED_CONTEXT((${lengthUnit},${angleUnit},${solidAngleUnit}))REPRESENTATION_CONTEXT('',''))`,
  );

  const corners: Vec[] = [
    [0, 0, 0],
    [w, 0, 0],
    [w, d, 0],
    [0, d, 0],
    [0, 0, h],
    [w, 0, h],
    [w, d, h],
    [0, d, h],
  ];
  const points = corners.map((corner) => s.add(`CARTESIAN_POINT('',${triple(corner)})`));
  const vertices = points.map((point) => s.add(`VERTEX_POINT('',${point})`));

  const edgeEnds: [number, number][] = [
    [0, 1],
    [1, 2],
    [2, 3],
    [3, 0],
    [4, 5],
    [5, 6],
    [6, 7],
    [7, 4],
    [0, 4],
    [1, 5],
    [2, 6],
    [3, 7],
  ];
  const edges = edgeEnds.map(([from, to]) => {
    const a = corners[from]!;
    const b = corners[to]!;
    const delta: Vec = [b[0] - a[0], b[1] - a[1], b[2] - a[2]];
    const length = Math.hypot(...delta);
    const unit = delta.map((value) => value / length) as Vec;
    const direction = s.add(`DIRECTION('',${triple(unit)})`);
    const vector = s.add(`VECTOR('',${direction},${real(length)})`);
    const curve = s.add(`LINE('',${points[from]},${vector})`);
    return s.add(`EDGE_CURVE('',${vertices[from]},${vertices[to]},${curve},.T.)`);
  });

  // Each face: outward normal, a reference direction in its plane, a point on it, and its
  // loop of edges (index, same direction as the edge) counter-clockwise seen from outside.
  const faces: { normal: Vec; ref: Vec; origin: Vec; loop: [number, boolean][] }[] = [
    {
      normal: [0, 0, -1],
      ref: [1, 0, 0],
      origin: [0, 0, 0],
      loop: [
        [3, false],
        [2, false],
        [1, false],
        [0, false],
      ],
    },
    {
      normal: [0, 0, 1],
      ref: [1, 0, 0],
      origin: [0, 0, h],
      loop: [
        [4, true],
        [5, true],
        [6, true],
        [7, true],
      ],
    },
    {
      normal: [0, -1, 0],
      ref: [1, 0, 0],
      origin: [0, 0, 0],
      loop: [
        [0, true],
        [9, true],
        [4, false],
        [8, false],
      ],
    },
    {
      normal: [1, 0, 0],
      ref: [0, 1, 0],
      origin: [w, 0, 0],
      loop: [
        [1, true],
        [10, true],
        [5, false],
        [9, false],
      ],
    },
    {
      normal: [0, 1, 0],
      ref: [-1, 0, 0],
      origin: [w, d, 0],
      loop: [
        [2, true],
        [11, true],
        [6, false],
        [10, false],
      ],
    },
    {
      normal: [-1, 0, 0],
      ref: [0, -1, 0],
      origin: [0, d, 0],
      loop: [
        [3, true],
        [8, true],
        [7, false],
        [11, false],
      ],
    },
  ];
  const faceIds = faces.map((face) => {
    const oriented = face.loop.map(([edge, same]) =>
      s.add(`ORIENTED_EDGE('',*,*,${edges[edge]},${same ? '.T.' : '.F.'})`),
    );
    const loop = s.add(`EDGE_LOOP('',(${oriented.join(',')}))`);
    const bound = s.add(`FACE_OUTER_BOUND('',${loop},.T.)`);
    const origin = s.add(`CARTESIAN_POINT('',${triple(face.origin)})`);
    const axis = s.add(`DIRECTION('',${triple(face.normal)})`);
    const ref = s.add(`DIRECTION('',${triple(face.ref)})`);
    const placement = s.add(`AXIS2_PLACEMENT_3D('',${origin},${axis},${ref})`);
    const plane = s.add(`PLANE('',${placement})`);
    return s.add(`ADVANCED_FACE('',(${bound}),${plane},.T.)`);
  });
  const shell = s.add(`CLOSED_SHELL('',(${faceIds.join(',')}))`);
  const solid = s.add(`MANIFOLD_SOLID_BREP('${name}',${shell})`);
  const worldOrigin = s.add("CARTESIAN_POINT('',(0.,0.,0.))");
  const worldZ = s.add("DIRECTION('',(0.,0.,1.))");
  const worldX = s.add("DIRECTION('',(1.,0.,0.))");
  const world = s.add(`AXIS2_PLACEMENT_3D('',${worldOrigin},${worldZ},${worldX})`);
  const representation = s.add(
    `ADVANCED_BREP_SHAPE_REPRESENTATION('',(${solid},${world}),${geometryContext})`,
  );
  s.add(`SHAPE_DEFINITION_REPRESENTATION(${shape},${representation})`);

  return [
    'ISO-10303-21;',
    'HEADER;',
    `FILE_DESCRIPTION(('${name}'),'2;1');`,
    `FILE_NAME('${name}.step','${timestamp.slice(0, 19)}',(''),(''),'corvane demo worker','corvane demo worker','');`,
    "FILE_SCHEMA(('AUTOMOTIVE_DESIGN { 1 0 10303 214 1 1 1 1 }'));",
    'ENDSEC;',
    'DATA;',
    s.body(),
    'ENDSEC;',
    'END-ISO-10303-21;',
    '',
  ].join('\n');
}
