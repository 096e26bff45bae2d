// `/rest/v1`: tables and remote procedures of the `public` schema, spoken the way
// postgrest-js expects. Each request runs in one transaction as the caller's role, so the
// schema's row-level security decides what it sees and changes.
import type { IncomingMessage, ServerResponse } from 'node:http';
import type pg from 'pg';
import { Catalog, type DbFunction, type Table } from './catalog.ts';
import { asCaller, quoteIdent } from './database.ts';
import {
  HttpError,
  decodePathPart,
  headerValue,
  readJson,
  sendEmpty,
  sendJson,
  type BodyDeadline,
} from './http-util.ts';
import type { Caller } from './identity.ts';
import {
  badRequest,
  column,
  nonNegativeInt,
  orderClause,
  Params,
  selectList,
  whereClause,
} from './rest-query.ts';

const OBJECT_MEDIA = 'application/vnd.pgrst.object+json';

interface Prefer {
  returnRepresentation: boolean;
  count: boolean;
  resolution: 'merge' | 'ignore' | null;
}

function parsePrefer(req: IncomingMessage): Prefer {
  const items = (headerValue(req, 'prefer') ?? '').split(',').map((s) => s.trim().toLowerCase());
  return {
    returnRepresentation: items.includes('return=representation'),
    count: items.some((i) => /^count=(exact|planned|estimated)$/.test(i)),
    resolution: items.includes('resolution=merge-duplicates')
      ? 'merge'
      : items.includes('resolution=ignore-duplicates')
        ? 'ignore'
        : null,
  };
}

interface Result {
  body: string;
  n: number;
}

/**
 * Runs a query whose single column is each result row as JSON text and joins them into a
 * JSON array. Cheaper than aggregating in the database, which builds one large value.
 */
async function jsonRows(client: pg.PoolClient, sql: string, values: unknown[]): Promise<Result> {
  const r = await client.query<[string]>({ text: sql, values, rowMode: 'array' });
  return { body: `[${r.rows.map((row) => row[0]).join(',')}]`, n: r.rows.length };
}

export class RestService {
  constructor(
    private readonly pool: pg.Pool,
    private readonly catalog: Catalog,
    private readonly maxBodyBytes: number,
    private readonly bodyDeadline: BodyDeadline,
  ) {}

  private json(req: IncomingMessage): Promise<unknown> {
    return readJson(req, this.maxBodyBytes, this.bodyDeadline);
  }

  async handle(req: IncomingMessage, res: ServerResponse, url: URL, caller: Caller, rest: string) {
    const profile = headerValue(req, 'accept-profile') ?? headerValue(req, 'content-profile');
    if (profile && profile !== this.catalog.schema) {
      throw new HttpError(406, {
        code: 'PGRST106',
        message: `The schema must be one of the following: ${this.catalog.schema}`,
        details: null,
        hint: null,
      });
    }
    const wantsObject = (headerValue(req, 'accept') ?? '').includes(OBJECT_MEDIA);
    const method = req.method ?? 'GET';
    const rpc = /^rpc\/([^/]+)$/.exec(rest);
    if (rpc) {
      const args =
        method === 'GET' || method === 'HEAD'
          ? Object.fromEntries(url.searchParams)
          : ((await this.json(req)) ?? {});
      const body = await this.callFunction(caller, decodePathPart(rpc[1]!), args);
      return this.answer(res, method === 'HEAD', 200, body, wantsObject, {});
    }
    const name = decodePathPart(rest);
    const table = this.catalog.table(this.catalog.schema, name);
    if (!table || name.includes('/')) {
      throw new HttpError(404, {
        code: 'PGRST205',
        message: `Could not find the table '${this.catalog.schema}.${name}' in the schema cache`,
        details: null,
        hint: null,
      });
    }
    const prefer = parsePrefer(req);
    switch (method) {
      case 'GET':
      case 'HEAD':
        return this.read(
          res,
          caller,
          table,
          url.searchParams,
          prefer,
          wantsObject,
          method === 'HEAD',
        );
      case 'POST':
        return this.insert(req, res, caller, table, url.searchParams, prefer, wantsObject);
      case 'PATCH':
        return this.update(req, res, caller, table, url.searchParams, prefer, wantsObject);
      case 'DELETE':
        return this.remove(res, caller, table, url.searchParams, prefer, wantsObject);
      default:
        throw new HttpError(405, {
          code: 'PGRST117',
          message: `Unsupported HTTP method: ${method}`,
        });
    }
  }

  private from(table: Table): string {
    return `${quoteIdent(table.schema)}.${quoteIdent(table.name)}`;
  }

  private async read(
    res: ServerResponse,
    caller: Caller,
    table: Table,
    query: URLSearchParams,
    prefer: Prefer,
    wantsObject: boolean,
    head: boolean,
  ) {
    const params = new Params();
    const where = whereClause(table, query, params);
    const limit = nonNegativeInt('limit', query.get('limit'));
    const offset = nonNegativeInt('offset', query.get('offset')) ?? 0;
    const sql =
      `select ${selectList(table, query.get('select'))} from ${this.from(table)} _t${where}` +
      orderClause(table, query.get('order')) +
      (limit !== null ? ` limit ${limit}` : '') +
      (offset ? ` offset ${offset}` : '');
    const { result, total } = await asCaller(this.pool, caller, async (client) => {
      const r = await jsonRows(
        client,
        `select row_to_json(_r)::text from (${sql}) _r`,
        params.values,
      );
      let total: number | null = null;
      if (prefer.count) {
        const c = await client.query<{ n: number }>(
          `select count(*)::int as n from ${this.from(table)} _t${where}`,
          params.values,
        );
        total = c.rows[0]!.n;
      }
      return { result: r, total };
    });
    const range = result.n > 0 ? `${offset}-${offset + result.n - 1}` : '*';
    const headers = { 'content-range': `${range}/${total ?? '*'}` };
    return this.answer(res, head, 200, result.body, wantsObject, headers, result.n);
  }

  private async insert(
    req: IncomingMessage,
    res: ServerResponse,
    caller: Caller,
    table: Table,
    query: URLSearchParams,
    prefer: Prefer,
    wantsObject: boolean,
  ) {
    const payload = await this.json(req);
    const rows = Array.isArray(payload) ? payload : [payload];
    if (
      rows.length === 0 ||
      rows.some((r) => typeof r !== 'object' || r === null || Array.isArray(r))
    ) {
      throw badRequest('the request body must be a JSON object or an array of objects', 'PGRST102');
    }
    const names = this.columnNames(table, query.get('columns'), rows as Record<string, unknown>[]);
    const target = this.from(table);
    let statement: string;
    const params = new Params();
    if (names.length === 0) {
      if (rows.length !== 1)
        throw badRequest('rows without columns can only be inserted one at a time');
      statement = `insert into ${target} as _t default values`;
    } else {
      const cols = names.map(quoteIdent).join(', ');
      statement =
        `insert into ${target} as _t (${cols}) select ${cols} ` +
        `from json_populate_recordset(null::${target}, ${params.add(JSON.stringify(rows))}::json)`;
      if (prefer.resolution) {
        const conflict = query.get('on_conflict')
          ? query
              .get('on_conflict')!
              .split(',')
              .map((c) => c.trim())
          : table.primaryKey;
        for (const c of conflict) column(table, c);
        if (conflict.length === 0) throw badRequest('an upsert needs on_conflict or a primary key');
        const target = conflict.map(quoteIdent).join(', ');
        if (prefer.resolution === 'ignore') {
          statement += ` on conflict (${target}) do nothing`;
        } else {
          const sets = names.map((n) => `${quoteIdent(n)} = excluded.${quoteIdent(n)}`).join(', ');
          statement += ` on conflict (${target}) do update set ${sets}`;
        }
      }
    }
    return this.mutate(res, caller, table, statement, params, query, prefer, wantsObject, 201);
  }

  private async update(
    req: IncomingMessage,
    res: ServerResponse,
    caller: Caller,
    table: Table,
    query: URLSearchParams,
    prefer: Prefer,
    wantsObject: boolean,
  ) {
    const payload = await this.json(req);
    if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) {
      throw badRequest('the request body must be a JSON object', 'PGRST102');
    }
    const names = this.columnNames(table, null, [payload as Record<string, unknown>]);
    const params = new Params();
    const target = this.from(table);
    const values = params.add(JSON.stringify(payload));
    const where = whereClause(table, query, params);
    if (names.length === 0) {
      return this.answer(
        res,
        false,
        prefer.returnRepresentation ? 200 : 204,
        '[]',
        wantsObject,
        {},
        0,
      );
    }
    const sets = names.map((n) => `${quoteIdent(n)} = _v.${quoteIdent(n)}`).join(', ');
    const statement =
      `update ${target} as _t set ${sets} ` +
      `from json_populate_record(null::${target}, ${values}::json) as _v${where}`;
    return this.mutate(res, caller, table, statement, params, query, prefer, wantsObject, 200);
  }

  private async remove(
    res: ServerResponse,
    caller: Caller,
    table: Table,
    query: URLSearchParams,
    prefer: Prefer,
    wantsObject: boolean,
  ) {
    const params = new Params();
    const statement = `delete from ${this.from(table)} as _t${whereClause(table, query, params)}`;
    return this.mutate(res, caller, table, statement, params, query, prefer, wantsObject, 200);
  }

  private async mutate(
    res: ServerResponse,
    caller: Caller,
    table: Table,
    statement: string,
    params: Params,
    query: URLSearchParams,
    prefer: Prefer,
    wantsObject: boolean,
    successStatus: number,
  ) {
    if (!prefer.returnRepresentation) {
      const count = await asCaller(this.pool, caller, async (client) => {
        const r = await client.query(statement, params.values);
        return r.rowCount ?? 0;
      });
      const status = successStatus === 201 ? 201 : 204;
      return sendEmpty(res, status, { 'content-range': `*/${prefer.count ? count : '*'}` });
    }
    const sql =
      `with _w as (${statement} returning _t.*) ` +
      `select row_to_json(_r)::text from (select ${selectList(table, query.get('select'), '_w')} from _w) _r`;
    const result = await asCaller(this.pool, caller, (client) =>
      jsonRows(client, sql, params.values),
    );
    const range = result.n > 0 ? `0-${result.n - 1}` : '*';
    return this.answer(
      res,
      false,
      successStatus,
      result.body,
      wantsObject,
      {
        'content-range': `${range}/${prefer.count ? result.n : '*'}`,
      },
      result.n,
    );
  }

  private columnNames(table: Table, columnsParam: string | null, rows: Record<string, unknown>[]) {
    const names = new Set<string>();
    if (columnsParam) {
      for (const c of columnsParam.split(',')) names.add(c.trim().replace(/^"(.*)"$/, '$1'));
    } else {
      for (const row of rows) for (const key of Object.keys(row)) names.add(key);
    }
    for (const name of names) column(table, name);
    return [...names];
  }

  private findFunction(name: string, args: Record<string, unknown>): DbFunction {
    const given = Object.keys(args);
    const candidates = this.catalog.functions.get(Catalog.key(this.catalog.schema, name)) ?? [];
    const fn = candidates.find(
      (f) =>
        given.every((g) => f.args.some((a) => a.name === g)) &&
        f.args.every((a) => a.hasDefault || given.includes(a.name)),
    );
    if (!fn) {
      throw new HttpError(404, {
        code: 'PGRST202',
        message: `Could not find the function ${this.catalog.schema}.${name}(${given.join(', ')}) in the schema cache`,
        details: null,
        hint: null,
      });
    }
    return fn;
  }

  private async callFunction(caller: Caller, name: string, rawArgs: unknown): Promise<string> {
    if (typeof rawArgs !== 'object' || rawArgs === null || Array.isArray(rawArgs)) {
      throw badRequest('the arguments must be a JSON object', 'PGRST102');
    }
    const args = rawArgs as Record<string, unknown>;
    const fn = this.findFunction(name, args);
    const params = new Params();
    const argList = Object.entries(args)
      .map(([k, v]) => {
        const value =
          v === null || v === undefined
            ? null
            : typeof v === 'object'
              ? JSON.stringify(v)
              : String(v);
        return `${quoteIdent(k)} => ${params.add(value)}`;
      })
      .join(', ');
    const call = `${quoteIdent(fn.schema)}.${quoteIdent(fn.name)}(${argList})`;
    const sql = fn.returnsRow
      ? `select row_to_json(_r)::text from ${call} _r`
      : `select to_json(_r._v)::text from ${call} as _r(_v)`;
    const result = await asCaller(this.pool, caller, (client) =>
      jsonRows(client, sql, params.values),
    );
    if (fn.returnsSet) return result.body;
    const list = JSON.parse(result.body) as unknown[];
    return JSON.stringify(list[0] ?? null);
  }

  private answer(
    res: ServerResponse,
    head: boolean,
    status: number,
    body: string,
    wantsObject: boolean,
    headers: Record<string, string>,
    rowCount?: number,
  ) {
    let text = body;
    if (wantsObject && body.startsWith('[')) {
      const list = JSON.parse(body) as unknown[];
      if (list.length !== 1) {
        throw new HttpError(406, {
          code: 'PGRST116',
          message: 'JSON object requested, multiple (or no) rows returned',
          details: `The result contains ${rowCount ?? list.length} rows`,
          hint: null,
        });
      }
      text = JSON.stringify(list[0]);
    }
    if (head) return sendEmpty(res, status, { 'content-type': 'application/json', ...headers });
    return sendJson(res, status, text, headers);
  }
}
