// What the REST and realtime services may name: the tables and functions of the exposed
// schema, read from the system catalogue. Every identifier in a request is checked here
// before it reaches SQL.
import type pg from 'pg';

export interface Column {
  name: string;
  /** Short type name as realtime reports it (`uuid`, `text`, `_text`, `jsonb`, …). */
  udt: string;
}

export interface Table {
  schema: string;
  name: string;
  columns: Map<string, Column>;
  primaryKey: string[];
  /** The SQL type of each primary-key column (`uuid`, `bigint`, …), for typed lookups. */
  keyTypes: string[];
  /** Row-level security is on. */
  rls: boolean;
  /** The columns a DELETE's old row carries, as its replica identity says. */
  replicaIdentity: string[];
  /** API roles with the select privilege on the table. */
  readers: Set<string>;
  /** Readers that see every row: they bypass row-level security or a `true` policy lets them. */
  readersOfAll: Set<string>;
}

const API_ROLES = ['anon', 'authenticated', 'service_role'];

export interface FunctionArg {
  name: string;
  hasDefault: boolean;
}

export interface DbFunction {
  schema: string;
  name: string;
  args: FunctionArg[];
  returnsSet: boolean;
  /** true when the result is a row type (a table's or a composite); false for scalars. */
  returnsRow: boolean;
}

export class Catalog {
  tables = new Map<string, Table>();
  functions = new Map<string, DbFunction[]>();

  constructor(readonly schema = 'public') {}

  static key(schema: string, name: string): string {
    return `${schema}.${name}`;
  }

  table(schema: string, name: string): Table | undefined {
    return this.tables.get(Catalog.key(schema, name));
  }

  async load(pool: pg.Pool, schemas: string[] = [this.schema]): Promise<void> {
    const tables = new Map<string, Table>();
    const cols = await pool.query<{
      nspname: string;
      relname: string;
      attname: string;
      typname: string;
    }>(
      `select n.nspname, c.relname, a.attname, t.typname
         from pg_class c
         join pg_namespace n on n.oid = c.relnamespace
         join pg_attribute a on a.attrelid = c.oid and a.attnum > 0 and not a.attisdropped
         join pg_type t on t.oid = a.atttypid
        where n.nspname = any($1) and c.relkind in ('r', 'v', 'p', 'm')
        order by c.oid, a.attnum`,
      [schemas],
    );
    for (const r of cols.rows) {
      const key = Catalog.key(r.nspname, r.relname);
      let table = tables.get(key);
      if (!table) {
        table = {
          schema: r.nspname,
          name: r.relname,
          columns: new Map(),
          primaryKey: [],
          keyTypes: [],
          rls: false,
          replicaIdentity: [],
          readers: new Set(),
          readersOfAll: new Set(),
        };
        tables.set(key, table);
      }
      table.columns.set(r.attname, { name: r.attname, udt: r.typname });
    }
    const pks = await pool.query<{
      nspname: string;
      relname: string;
      attname: string;
      type: string;
    }>(
      `select n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod) as type
         from pg_index i
         join pg_class c on c.oid = i.indrelid
         join pg_namespace n on n.oid = c.relnamespace
         join lateral unnest(i.indkey) with ordinality as k(attnum, ord) on true
         join pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum
        where i.indisprimary and n.nspname = any($1)
        order by c.oid, k.ord`,
      [schemas],
    );
    for (const r of pks.rows) {
      const table = tables.get(Catalog.key(r.nspname, r.relname));
      table?.primaryKey.push(r.attname);
      table?.keyTypes.push(r.type);
    }
    await this.loadReadAccess(pool, schemas, tables);

    const functions = new Map<string, DbFunction[]>();
    const fns = await pool.query<{
      nspname: string;
      proname: string;
      argnames: string[] | null;
      argmodes: string[] | null;
      nargs: number;
      ndefaults: number;
      proretset: boolean;
      typtype: string;
      typrelid: number;
    }>(
      `select n.nspname, p.proname, p.proargnames as argnames, p.proargmodes::text[] as argmodes,
              p.pronargs as nargs, p.pronargdefaults as ndefaults, p.proretset, t.typtype,
              t.typrelid::int as typrelid
         from pg_proc p
         join pg_namespace n on n.oid = p.pronamespace
         join pg_type t on t.oid = p.prorettype
        where n.nspname = any($1) and p.prokind = 'f'
          -- trigger and other pseudo-type functions are not for calling
          and t.typname not in ('trigger', 'event_trigger', 'internal', 'language_handler',
                                'fdw_handler', 'index_am_handler', 'tsm_handler',
                                'table_am_handler')`,
      [schemas],
    );
    for (const f of fns.rows) {
      const names = f.argnames ?? [];
      const modes = f.argmodes ?? names.map(() => 'i');
      const inputs = names.filter((_, i) => ['i', 'b', 'v'].includes(modes[i] ?? 'i'));
      if (inputs.length !== f.nargs) continue; // unnamed arguments cannot be called by name
      const args = inputs.map((name, i) => ({ name, hasDefault: i >= f.nargs - f.ndefaults }));
      const hasOutArgs = modes.some((m) => m === 'o' || m === 't');
      const fn: DbFunction = {
        schema: f.nspname,
        name: f.proname,
        args,
        returnsSet: f.proretset,
        returnsRow: f.typtype === 'c' || hasOutArgs,
      };
      const key = Catalog.key(f.nspname, f.proname);
      functions.set(key, [...(functions.get(key) ?? []), fn]);
    }
    this.tables = tables;
    this.functions = functions;
  }

  /** Row-level security, replica identity and who may read, per table. */
  private async loadReadAccess(pool: pg.Pool, schemas: string[], tables: Map<string, Table>) {
    const rels = await pool.query<{
      nspname: string;
      relname: string;
      rls: boolean;
      identity: string;
      identity_columns: string[] | null;
      readers: string[];
      readers_of_all: string[];
    }>(
      `select n.nspname, c.relname, c.relrowsecurity as rls, c.relreplident as identity,
              (select array_agg(a.attname::text order by k.ord)
                 from pg_index i
                 join lateral unnest(i.indkey) with ordinality as k(attnum, ord) on true
                 join pg_attribute a on a.attrelid = c.oid and a.attnum = k.attnum
                where i.indrelid = c.oid
                  and (case c.relreplident when 'i' then i.indisreplident else i.indisprimary end))
                as identity_columns,
              array(select r from unnest($2::text[]) r
                     where has_table_privilege(r, c.oid, 'select')) as readers,
              array(select r from unnest($2::text[]) r
                     where has_table_privilege(r, c.oid, 'select')
                       and (not c.relrowsecurity
                            or (select rolbypassrls from pg_roles where rolname = r)
                            or (exists (select 1 from pg_policy p
                                         where p.polrelid = c.oid and p.polpermissive
                                           and p.polcmd in ('r', '*')
                                           and (0 = any (p.polroles) or r::regrole = any (p.polroles))
                                           and pg_get_expr(p.polqual, p.polrelid) = 'true')
                                and not exists (select 1 from pg_policy p
                                                 where p.polrelid = c.oid and not p.polpermissive
                                                   and p.polcmd in ('r', '*')
                                                   and (0 = any (p.polroles) or r::regrole = any (p.polroles))))))
                as readers_of_all
         from pg_class c join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = any($1) and c.relkind in ('r', 'p')`,
      [schemas, API_ROLES],
    );
    for (const r of rels.rows) {
      const table = tables.get(Catalog.key(r.nspname, r.relname));
      if (!table) continue;
      table.rls = r.rls;
      table.replicaIdentity =
        r.identity === 'f'
          ? [...table.columns.keys()]
          : r.identity === 'n'
            ? []
            : (r.identity_columns ?? []);
      table.readers = new Set(r.readers);
      table.readersOfAll = new Set(r.readers_of_all);
    }
  }
}
