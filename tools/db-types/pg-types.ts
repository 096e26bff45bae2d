// PostgreSQL types → TypeScript type text, as supabase-js expects them: the value a column,
// argument or result has once PostgREST has turned it into JSON.
import type pg from 'pg';

export interface PgType {
  oid: number;
  name: string;
  schema: string;
  /** b base, c composite, d domain, e enum, p pseudo, r range, m multirange */
  kind: string;
  /** `A` for array types. */
  category: string;
  /** Element type of an array type. */
  element: number;
  /** Underlying type of a domain, else 0. */
  base: number;
  /** For a composite type, the kind of its relation: `c` standalone, `r`/`p`/`v`/`m`/`f` a relation's row. */
  relationKind: string | null;
  enumLabels: string[];
  /** Created by an extension rather than by the migrations. */
  fromExtension: boolean;
}

export type TypeMap = Map<number, PgType>;

const NUMBER_TYPES = new Set(['int2', 'int4', 'int8', 'float4', 'float8', 'numeric']);
const STRING_TYPES = new Set([
  'bytea',
  'bpchar',
  'varchar',
  'date',
  'text',
  'citext',
  'time',
  'timetz',
  'timestamp',
  'timestamptz',
  'uuid',
  'vector',
]);
const TABLE_KINDS = new Set(['r', 'p', 'f']);
const VIEW_KINDS = new Set(['v', 'm']);

/**
 * SQL: whether an object belongs to an extension. An extension's objects are not the schema the
 * migrations define, even when the extension sits in that schema (the local backend keeps
 * pgcrypto in `public`; a hosted project keeps it elsewhere).
 */
export function fromExtensionSql(catalog: string, oid: string): string {
  return `exists (select 1 from pg_depend d
                   where d.classid = '${catalog}'::regclass and d.objid = ${oid} and d.deptype = 'e')`;
}

export async function loadTypes(pool: pg.Pool): Promise<TypeMap> {
  const { rows } = await pool.query<PgType>(
    `select t.oid::int as oid, t.typname as name, n.nspname as schema, t.typtype as kind,
            t.typcategory as category, t.typelem::int as element, t.typbasetype::int as base,
            c.relkind as "relationKind",
            coalesce((select array_agg(e.enumlabel::text order by e.enumsortorder)
                      from pg_enum e where e.enumtypid = t.oid), '{}') as "enumLabels",
            ${fromExtensionSql('pg_type', 't.oid')} as "fromExtension"
       from pg_type t
       join pg_namespace n on n.oid = t.typnamespace
       left join pg_class c on c.oid = t.typrelid`,
  );
  return new Map(rows.map((row) => [row.oid, row]));
}

export const quoteString = (text: string) =>
  `'${text.replaceAll('\\', '\\\\').replaceAll("'", "\\'")}'`;

/** Where a named type of the generated schema lives inside `Database`. */
export function schemaRef(schema: string, section: string, name: string): string {
  return `Database[${quoteString(schema)}][${quoteString(section)}][${quoteString(name)}]`;
}

/**
 * The TypeScript text for a value of type `oid`; `schema` is the schema being generated, whose
 * enums, composite types and tables are referred to by name instead of being spelled out.
 */
export function tsType(types: TypeMap, oid: number, schema: string): string {
  const type = types.get(oid);
  if (!type) return 'unknown';
  if (type.kind === 'd') return tsType(types, type.base, schema);
  if (type.category === 'A' && type.element !== 0) {
    const element = tsType(types, type.element, schema);
    return element.includes(' | ') ? `(${element})[]` : `${element}[]`;
  }
  if (type.kind === 'e') {
    if (type.schema === schema) return schemaRef(schema, 'Enums', type.name);
    return type.enumLabels.map(quoteString).join(' | ') || 'never';
  }
  if (type.kind === 'c') {
    if (type.schema !== schema) return 'unknown';
    if (type.relationKind === 'c') return schemaRef(schema, 'CompositeTypes', type.name);
    if (TABLE_KINDS.has(type.relationKind ?? ''))
      return `${schemaRef(schema, 'Tables', type.name)}['Row']`;
    if (VIEW_KINDS.has(type.relationKind ?? ''))
      return `${schemaRef(schema, 'Views', type.name)}['Row']`;
    return 'unknown';
  }
  if (type.name === 'bool') return 'boolean';
  if (NUMBER_TYPES.has(type.name)) return 'number';
  if (STRING_TYPES.has(type.name)) return 'string';
  if (type.name === 'json' || type.name === 'jsonb') return 'Json';
  if (type.name === 'void') return 'undefined';
  if (type.name === 'record') return 'Record<string, unknown>';
  return 'unknown';
}

/** The relation (table or view) of the generated schema whose row type `oid` is, if any. */
export function rowRelation(
  types: TypeMap,
  oid: number,
  schema: string,
): { name: string; kind: 'table' | 'view' } | null {
  const type = types.get(oid);
  if (!type || type.kind !== 'c' || type.schema !== schema) return null;
  if (TABLE_KINDS.has(type.relationKind ?? '')) return { name: type.name, kind: 'table' };
  if (VIEW_KINDS.has(type.relationKind ?? '')) return { name: type.name, kind: 'view' };
  return null;
}

export function withNull(type: string): string {
  return `${type} | null`;
}
