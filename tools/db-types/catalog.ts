// Reads one schema from PostgreSQL's catalogue into a plain description: what a REST client of
// that schema can read, write and call. Every list comes back sorted by name, so the output
// depends on the schema only, not on the order its objects were created in.
import type pg from 'pg';
import { fromExtensionSql, loadTypes, rowRelation, tsType, type TypeMap } from './pg-types.ts';

export interface Column {
  name: string;
  /** TypeScript type of a non-null value. */
  type: string;
  nullable: boolean;
  /** The database fills it in when an insert leaves it out (default, identity, generated). */
  hasDefault: boolean;
  /** Only the database writes it (identity `always`, generated column). */
  readOnly: boolean;
}

export interface Relationship {
  foreignKeyName: string;
  columns: string[];
  isOneToOne: boolean;
  referencedRelation: string;
  referencedColumns: string[];
}

export interface Relation {
  name: string;
  columns: Column[];
  relationships: Relationship[];
  insertable: boolean;
  updatable: boolean;
}

export interface Field {
  name: string;
  type: string;
  nullable: boolean;
}

export interface Argument {
  name: string;
  type: string;
  optional: boolean;
}

/** The value a function returns, per row when `set` is true. */
export type Returns =
  | { kind: 'type'; type: string; set: boolean }
  | { kind: 'row'; fields: Field[]; set: boolean; relation?: { name: string; from: string } };

export interface FunctionSignature {
  name: string;
  args: Argument[];
  returns: Returns;
  /** Identity of the overload, for a stable order among functions of one name. */
  signature: string;
}

export interface EnumType {
  name: string;
  labels: string[];
}

export interface CompositeType {
  name: string;
  fields: Field[];
}

export interface SchemaDescription {
  schema: string;
  tables: Relation[];
  views: Relation[];
  functions: FunctionSignature[];
  enums: EnumType[];
  compositeTypes: CompositeType[];
}

/** The roles a REST request runs as; a function none of them may execute is no RPC. */
const API_ROLES = ['anon', 'authenticated', 'service_role'];

// `pg_relation_is_updatable` answers with a bit per command.
const INSERT_EVENT = 1 << 3;
const UPDATE_EVENT = 1 << 2;

function byName(a: { name: string }, b: { name: string }): number {
  return compareText(a.name, b.name);
}

/** Code-point order: the same on every machine, whatever its locale. */
function compareText(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

export async function describeSchema(pool: pg.Pool, schema: string): Promise<SchemaDescription> {
  const types = await loadTypes(pool);
  const relations = await readRelations(pool, types, schema);
  const tables = relations.filter((r) => r.kind === 'table').map((r) => r.relation);
  const views = relations.filter((r) => r.kind === 'view').map((r) => r.relation);
  const byRelation = new Map(relations.map((r) => [r.relation.name, r.relation]));
  return {
    schema,
    tables,
    views,
    functions: await readFunctions(pool, types, schema, byRelation),
    enums: [...types.values()]
      .filter((t) => t.kind === 'e' && t.schema === schema && !t.fromExtension)
      .map((t) => ({ name: t.name, labels: t.enumLabels }))
      .sort(byName),
    compositeTypes: await readCompositeTypes(pool, types, schema),
  };
}

interface RelationRow {
  oid: number;
  name: string;
  kind: string;
  events: number;
}

interface ColumnRow {
  relation: number;
  name: string;
  type: number;
  notNull: boolean;
  hasDefault: boolean;
  identity: string;
  generated: string;
}

interface RelationshipRow extends Relationship {
  relation: number;
  referencedSchema: string;
}

async function readRelations(pool: pg.Pool, types: TypeMap, schema: string) {
  const relations = await pool.query<RelationRow>(
    `select c.oid::int as oid, c.relname as name, c.relkind as kind,
            pg_relation_is_updatable(c.oid, false) as events
       from pg_class c join pg_namespace n on n.oid = c.relnamespace
      where n.nspname = $1 and c.relkind in ('r', 'p', 'f', 'v', 'm') and not c.relispartition
        and not ${fromExtensionSql('pg_class', 'c.oid')}`,
    [schema],
  );
  const columns = await pool.query<ColumnRow>(
    `select a.attrelid::int as relation, a.attname as name, a.atttypid::int as type,
            a.attnotnull as "notNull", a.atthasdef as "hasDefault",
            a.attidentity as identity, a.attgenerated as generated
       from pg_attribute a
       join pg_class c on c.oid = a.attrelid
       join pg_namespace n on n.oid = c.relnamespace
      where n.nspname = $1 and c.relkind in ('r', 'p', 'f', 'v', 'm')
        and a.attnum > 0 and not a.attisdropped`,
    [schema],
  );
  // One-to-one: the referencing columns are exactly the key columns of a unique index
  // without a predicate (a primary key, a unique constraint or a plain unique index).
  const relationships = await pool.query<RelationshipRow>(
    `select con.conrelid::int as relation, con.conname as "foreignKeyName",
            array(select a.attname::text
                    from unnest(con.conkey) with ordinality k(num, ord)
                    join pg_attribute a on a.attrelid = con.conrelid and a.attnum = k.num
                   order by k.ord) as columns,
            exists (select 1 from pg_index i
                     where i.indrelid = con.conrelid and i.indisunique and i.indpred is null
                       and (i.indkey::int2[])[0:i.indnkeyatts - 1] @> con.conkey
                       and con.conkey @> (i.indkey::int2[])[0:i.indnkeyatts - 1]) as "isOneToOne",
            fc.relname as "referencedRelation", fn.nspname as "referencedSchema",
            array(select a.attname::text
                    from unnest(con.confkey) with ordinality k(num, ord)
                    join pg_attribute a on a.attrelid = con.confrelid and a.attnum = k.num
                   order by k.ord) as "referencedColumns"
       from pg_constraint con
       join pg_class c on c.oid = con.conrelid
       join pg_namespace n on n.oid = c.relnamespace
       join pg_class fc on fc.oid = con.confrelid
       join pg_namespace fn on fn.oid = fc.relnamespace
      where con.contype = 'f' and n.nspname = $1`,
    [schema],
  );

  return relations.rows
    .map((row) => {
      const isView = row.kind === 'v' || row.kind === 'm';
      const relation: Relation = {
        name: row.name,
        columns: columns.rows
          .filter((c) => c.relation === row.oid)
          .map((c) => ({
            name: c.name,
            type: tsType(types, c.type, schema),
            nullable: !c.notNull,
            hasDefault: c.hasDefault || c.identity !== '' || c.generated !== '',
            readOnly: c.identity === 'a' || c.generated !== '',
          }))
          .sort(byName),
        // A client embeds only relations of the schema it talks to; a key into another
        // schema (such as `auth.users`) is no relationship it can follow.
        relationships: relationships.rows
          .filter((r) => r.relation === row.oid && r.referencedSchema === schema)
          .map((r) => ({
            foreignKeyName: r.foreignKeyName,
            columns: r.columns,
            isOneToOne: r.isOneToOne,
            referencedRelation: r.referencedRelation,
            referencedColumns: r.referencedColumns,
          }))
          .sort(
            (a, b) =>
              compareText(a.foreignKeyName, b.foreignKeyName) ||
              compareText(a.referencedRelation, b.referencedRelation),
          ),
        insertable: !isView || (row.events & INSERT_EVENT) !== 0,
        updatable: !isView || (row.events & UPDATE_EVENT) !== 0,
      };
      return { kind: isView ? ('view' as const) : ('table' as const), relation };
    })
    .sort((a, b) => byName(a.relation, b.relation));
}

interface FunctionRow {
  name: string;
  signature: string;
  returnsSet: boolean;
  returnType: number;
  defaultCount: number;
  argTypes: number[];
  argModes: string[];
  argNames: string[];
}

const IN_MODES = new Set(['i', 'b', 'v']);
const OUT_MODES = new Set(['o', 'b', 't']);

async function readFunctions(
  pool: pg.Pool,
  types: TypeMap,
  schema: string,
  relations: Map<string, Relation>,
): Promise<FunctionSignature[]> {
  const { rows } = await pool.query<FunctionRow>(
    `select p.proname as name, pg_get_function_identity_arguments(p.oid) as signature,
            p.proretset as "returnsSet", p.prorettype::int as "returnType",
            p.pronargdefaults::int as "defaultCount",
            coalesce(p.proallargtypes, p.proargtypes::oid[])::int[] as "argTypes",
            coalesce(p.proargmodes::text[],
                     array_fill('i'::text, array[p.pronargs::int])) as "argModes",
            coalesce(p.proargnames, '{}') as "argNames"
       from pg_proc p join pg_namespace n on n.oid = p.pronamespace
      where n.nspname = $1 and p.prokind = 'f'
        and p.prorettype not in ('trigger'::regtype, 'event_trigger'::regtype)
        and not ${fromExtensionSql('pg_proc', 'p.oid')}
        and exists (select 1 from pg_roles r
                     where r.rolname = any ($2) and has_function_privilege(r.oid, p.oid, 'EXECUTE'))`,
    [schema, API_ROLES],
  );

  const functions: FunctionSignature[] = [];
  for (const row of rows) {
    const params = row.argTypes.map((type, i) => ({
      type,
      mode: row.argModes[i] ?? 'i',
      name: row.argNames[i] ?? '',
    }));
    const inputs = params.filter((p) => IN_MODES.has(p.mode));
    // RPC passes arguments by name; a function with an unnamed argument cannot be called so.
    if (inputs.some((p) => p.name === '')) continue;
    const firstDefault = inputs.length - row.defaultCount;
    const args = inputs
      .map((p, i) => ({
        name: p.name,
        type: tsType(types, p.type, schema),
        optional: i >= firstDefault,
      }))
      .sort(byName);

    const outputs = params.filter((p) => OUT_MODES.has(p.mode));
    let returns: Returns;
    if (outputs.length > 0) {
      returns = {
        kind: 'row',
        fields: outputs
          .map((p) => ({ name: p.name, type: tsType(types, p.type, schema), nullable: false }))
          .sort(byName),
        set: row.returnsSet,
      };
    } else {
      const relation = rowRelation(types, row.returnType, schema);
      const described = relation && relations.get(relation.name);
      if (described) {
        // A function over one row of a relation is a computed field of that relation.
        const only = inputs.length === 1 ? rowRelation(types, inputs[0]!.type, schema) : null;
        returns = {
          kind: 'row',
          fields: described.columns.map(({ name, type, nullable }) => ({ name, type, nullable })),
          set: row.returnsSet,
          relation: { name: described.name, from: only?.name ?? '*' },
        };
      } else {
        returns = {
          kind: 'type',
          type: tsType(types, row.returnType, schema),
          set: row.returnsSet,
        };
      }
    }
    functions.push({ name: row.name, args, returns, signature: row.signature });
  }
  return functions.sort((a, b) => byName(a, b) || compareText(a.signature, b.signature));
}

async function readCompositeTypes(
  pool: pg.Pool,
  types: TypeMap,
  schema: string,
): Promise<CompositeType[]> {
  const { rows } = await pool.query<{ type: string; name: string | null; typeOid: number }>(
    `select t.typname as type, a.attname as name, a.atttypid::int as "typeOid"
       from pg_type t
       join pg_namespace n on n.oid = t.typnamespace
       join pg_class c on c.oid = t.typrelid and c.relkind = 'c'
       left join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
      where n.nspname = $1 and t.typtype = 'c' and not ${fromExtensionSql('pg_type', 't.oid')}`,
    [schema],
  );
  const composites = new Map<string, Field[]>();
  for (const row of rows) {
    const fields = composites.get(row.type) ?? [];
    composites.set(row.type, fields);
    // A composite value's attributes carry no constraints: each may be null.
    if (row.name)
      fields.push({ name: row.name, type: tsType(types, row.typeOid, schema), nullable: true });
  }
  return [...composites]
    .map(([name, fields]) => ({ name, fields: fields.sort(byName) }))
    .sort(byName);
}
