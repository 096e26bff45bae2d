// Writes a schema description as the `Database` type that `createClient<Database>()` of
// supabase-js reads: per schema `Tables`, `Views`, `Functions`, `Enums` and `CompositeTypes`,
// each table with `Row`, `Insert`, `Update` and `Relationships`. The text is laid out for
// reading; Prettier gives it the repository's final form.
import type {
  Column,
  CompositeType,
  EnumType,
  Field,
  FunctionSignature,
  Relation,
  Returns,
  SchemaDescription,
} from './catalog.ts';
import { quoteString as q } from './pg-types.ts';

/** What an empty section holds: no key at all, as supabase-js's generic types expect. */
const EMPTY = '{ [_ in never]: never }';

const JSON_TYPE =
  'export type Json = string | number | boolean | null | { [key: string]: Json | undefined } | Json[];';

/** A property key, quoted only when it is not a plain identifier. */
function key(name: string): string {
  return /^[A-Za-z_$][A-Za-z0-9_$]*$/.test(name) ? name : q(name);
}

function object(members: string[]): string {
  return members.length === 0 ? EMPTY : `{\n${members.join('\n')}\n}`;
}

function section<T>(items: T[], render: (item: T) => string): string {
  return object(items.map(render));
}

const nullable = (type: string, isNullable: boolean) => (isNullable ? `${type} | null` : type);

function rowMember(column: Column): string {
  return `${key(column.name)}: ${nullable(column.type, column.nullable)};`;
}

function insertMember(column: Column): string {
  if (column.readOnly) return `${key(column.name)}?: never;`;
  const optional = column.hasDefault || column.nullable ? '?' : '';
  return `${key(column.name)}${optional}: ${nullable(column.type, column.nullable)};`;
}

function updateMember(column: Column): string {
  if (column.readOnly) return `${key(column.name)}?: never;`;
  return `${key(column.name)}?: ${nullable(column.type, column.nullable)};`;
}

function relationships(relation: Relation): string {
  if (relation.relationships.length === 0) return '[]';
  const entries = relation.relationships.map(
    (r) => `{
      foreignKeyName: ${q(r.foreignKeyName)};
      columns: [${r.columns.map(q).join(', ')}];
      isOneToOne: ${r.isOneToOne};
      referencedRelation: ${q(r.referencedRelation)};
      referencedColumns: [${r.referencedColumns.map(q).join(', ')}];
    },`,
  );
  return `[\n${entries.join('\n')}\n]`;
}

function relationType(relation: Relation): string {
  const members = [`Row: ${object(relation.columns.map(rowMember))};`];
  if (relation.insertable) members.push(`Insert: ${object(relation.columns.map(insertMember))};`);
  if (relation.updatable) members.push(`Update: ${object(relation.columns.map(updateMember))};`);
  members.push(`Relationships: ${relationships(relation)};`);
  return `${key(relation.name)}: ${object(members)};`;
}

function fields(list: Field[]): string {
  return object(list.map((f) => `${key(f.name)}: ${nullable(f.type, f.nullable)};`));
}

function returnsType(returns: Returns): string {
  const one = returns.kind === 'type' ? returns.type : fields(returns.fields);
  if (!returns.set) return one;
  return returns.kind === 'type' && one.includes(' | ') ? `(${one})[]` : `${one}[]`;
}

function functionType(fn: FunctionSignature): string {
  const args =
    fn.args.length === 0
      ? 'never'
      : object(fn.args.map((a) => `${key(a.name)}${a.optional ? '?' : ''}: ${a.type};`));
  const members = [`Args: ${args};`, `Returns: ${returnsType(fn.returns)};`];
  if (fn.returns.kind === 'row' && fn.returns.relation) {
    // Lets the client type `.select()` and filters on the rows the function returns.
    const { name, from } = fn.returns.relation;
    members.push(`SetofOptions: {
      from: ${q(from)};
      to: ${q(name)};
      isOneToOne: ${!fn.returns.set};
      isSetofReturn: ${fn.returns.set};
    };`);
  }
  return object(members);
}

/** One entry per name; overloads of one name become a union. */
function functionsSection(functions: FunctionSignature[]): string {
  const byName = new Map<string, FunctionSignature[]>();
  for (const fn of functions) byName.set(fn.name, [...(byName.get(fn.name) ?? []), fn]);
  return object(
    [...byName].map(([name, overloads]) => {
      const types = overloads.map(functionType);
      return `${key(name)}: ${types.length === 1 ? types[0] : types.map((t) => `| ${t}`).join('\n')};`;
    }),
  );
}

function enumMember(type: EnumType): string {
  return `${key(type.name)}: ${type.labels.map(q).join(' | ') || 'never'};`;
}

function compositeMember(type: CompositeType): string {
  return `${key(type.name)}: ${fields(type.fields)};`;
}

function helperTypes(schema: string): string {
  const s = `Database[${q(schema)}]`;
  return `
type DefaultSchema = ${s};

/** The row of a table or view: \`Tables<'jobs'>\`. */
export type Tables<Name extends keyof DefaultSchema['Tables'] | keyof DefaultSchema['Views']> =
  Name extends keyof DefaultSchema['Tables']
    ? DefaultSchema['Tables'][Name]['Row']
    : Name extends keyof DefaultSchema['Views']
      ? DefaultSchema['Views'][Name]['Row']
      : never;

/** What an insert into a table may carry: \`TablesInsert<'jobs'>\`. */
export type TablesInsert<Name extends keyof DefaultSchema['Tables']> =
  DefaultSchema['Tables'][Name]['Insert'];

/** What an update of a table may carry: \`TablesUpdate<'jobs'>\`. */
export type TablesUpdate<Name extends keyof DefaultSchema['Tables']> =
  DefaultSchema['Tables'][Name]['Update'];

/** The values of an enum type. */
export type Enums<Name extends keyof DefaultSchema['Enums']> = DefaultSchema['Enums'][Name];

/** A composite type's fields. */
export type CompositeTypes<Name extends keyof DefaultSchema['CompositeTypes']> =
  DefaultSchema['CompositeTypes'][Name];
`;
}

/** The whole file: `header` lines become its leading comment. */
export function renderDatabaseTypes(description: SchemaDescription, header: string[]): string {
  const { schema } = description;
  const schemaType = object([
    `Tables: ${section(description.tables, relationType)};`,
    `Views: ${section(description.views, relationType)};`,
    `Functions: ${functionsSection(description.functions)};`,
    `Enums: ${section(description.enums, enumMember)};`,
    `CompositeTypes: ${section(description.compositeTypes, compositeMember)};`,
  ]);
  return [
    header.map((line) => `// ${line}`.trimEnd()).join('\n'),
    '',
    JSON_TYPE,
    '',
    `export type Database = ${object([`${key(schema)}: ${schemaType};`])};`,
    helperTypes(schema),
  ].join('\n');
}
