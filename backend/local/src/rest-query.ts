// Reads the PostgREST query language that postgrest-js writes (select lists, column
// filters, order, limit, offset) into SQL fragments. Column names are checked against the
// catalogue and quoted; every value becomes a bound parameter.
import { quoteIdent } from './database.ts';
import type { Table } from './catalog.ts';
import { HttpError } from './http-util.ts';

export function badRequest(message: string, code = 'PGRST100', details: string | null = null) {
  return new HttpError(400, { code, message, details, hint: null });
}

export class Params {
  values: unknown[] = [];
  add(value: unknown): string {
    this.values.push(value);
    return `$${this.values.length}`;
  }
}

export function column(table: Table, name: string, alias = '_t'): string {
  if (!table.columns.has(name)) {
    throw badRequest(
      `Could not find the '${name}' column of '${table.name}' in the schema cache`,
      'PGRST204',
    );
  }
  return `${alias}.${quoteIdent(name)}`;
}

/** `select=*`, `select=a,b`, `select=alias:col`; embedding other tables is not offered. */
export function selectList(table: Table, select: string | null, alias = '_t'): string {
  const text = (select ?? '*').trim();
  if (text === '' || text === '*') return `${alias}.*`;
  const parts = text.split(',').map((p) => p.trim());
  return parts
    .map((part) => {
      if (part === '*') return `${alias}.*`;
      if (/[()]/.test(part)) {
        throw badRequest(`embedded resources are not supported: "${part}"`, 'PGRST100');
      }
      const m = /^(?:([A-Za-z_][A-Za-z0-9_]*):)?([A-Za-z_][A-Za-z0-9_]*)$/.exec(part);
      if (!m) throw badRequest(`"failed to parse select parameter (${text})"`, 'PGRST100');
      const [, label, name] = m;
      const col = column(table, name!, alias);
      return label ? `${col} as ${quoteIdent(label)}` : col;
    })
    .join(', ');
}

const COMPARISONS: Record<string, string> = {
  eq: '=',
  neq: '<>',
  gt: '>',
  gte: '>=',
  lt: '<',
  lte: '<=',
  like: 'like',
  ilike: 'ilike',
  cs: '@>',
  cd: '<@',
};

/** Splits the body of `in.(a,"b,c")` into its values; quoted values may hold commas. */
export function parseList(text: string): string[] {
  const fail = () => badRequest(`"failed to parse filter (in.${text})"`, 'PGRST100');
  if (!text.startsWith('(') || !text.endsWith(')')) throw fail();
  const inner = text.slice(1, -1);
  if (inner === '') return [];
  const values: string[] = [];
  let i = 0;
  for (;;) {
    let value = '';
    if (inner[i] === '"') {
      i++;
      while (i < inner.length && inner[i] !== '"') {
        if (inner[i] === '\\' && i + 1 < inner.length) i++;
        value += inner[i];
        i++;
      }
      if (i >= inner.length) throw fail();
      i++;
    } else {
      while (i < inner.length && inner[i] !== ',') value += inner[i++];
    }
    values.push(value);
    if (i >= inner.length) break;
    if (inner[i] !== ',') throw fail();
    i++;
  }
  return values;
}

/** One filter `col=op.value` (optionally `not.op.value`) as a SQL condition. */
export function filterCondition(
  table: Table,
  name: string,
  expression: string,
  params: Params,
  alias = '_t',
): string {
  const col = column(table, name, alias);
  let expr = expression;
  let negate = false;
  if (expr.startsWith('not.')) {
    negate = true;
    expr = expr.slice(4);
  }
  const dot = expr.indexOf('.');
  if (dot < 0) throw badRequest(`"failed to parse filter (${expression})"`, 'PGRST100');
  const op = expr.slice(0, dot);
  const value = expr.slice(dot + 1);
  let condition: string;
  if (op in COMPARISONS) {
    const v = op === 'like' || op === 'ilike' ? value.replaceAll('*', '%') : value;
    condition = `${col} ${COMPARISONS[op]} ${params.add(v)}`;
  } else if (op === 'is') {
    const keyword = { null: 'null', true: 'true', false: 'false', unknown: 'unknown' }[
      value.toLowerCase()
    ];
    if (!keyword) throw badRequest(`"failed to parse filter (${expression})"`, 'PGRST100');
    condition = `${col} is ${keyword}`;
  } else if (op === 'in') {
    condition = `${col} = any(${params.add(parseList(value))})`;
  } else {
    throw badRequest(
      `"failed to parse filter (${expression})"`,
      'PGRST100',
      `unknown operator "${op}"`,
    );
  }
  return negate ? `not (${condition})` : condition;
}

/** `order=a.desc.nullslast,b` */
export function orderClause(table: Table, order: string | null, alias = '_t'): string {
  if (!order) return '';
  const terms = order.split(',').map((term) => {
    const [name, ...mods] = term.trim().split('.');
    const col = column(table, name ?? '', alias);
    let sql = col;
    for (const mod of mods) {
      if (mod === 'asc' || mod === 'desc') sql += ` ${mod}`;
      else if (mod === 'nullsfirst') sql += ' nulls first';
      else if (mod === 'nullslast') sql += ' nulls last';
      else throw badRequest(`"failed to parse order (${order})"`, 'PGRST100');
    }
    return sql;
  });
  return ` order by ${terms.join(', ')}`;
}

export function nonNegativeInt(name: string, value: string | null): number | null {
  if (value === null) return null;
  if (!/^\d{1,9}$/.test(value)) throw badRequest(`"failed to parse ${name} parameter (${value})"`);
  return Number(value);
}

const RESERVED = new Set(['select', 'order', 'limit', 'offset', 'columns', 'on_conflict']);

/** All column filters of a query string, joined with `and`. */
export function whereClause(
  table: Table,
  query: URLSearchParams,
  params: Params,
  alias = '_t',
): string {
  const conditions: string[] = [];
  for (const [key, value] of query) {
    if (RESERVED.has(key)) continue;
    if (key === 'or' || key === 'and' || key.startsWith('not.')) {
      throw badRequest(`logical filters ("${key}") are not supported`, 'PGRST100');
    }
    conditions.push(filterCondition(table, key, value, params, alias));
  }
  return conditions.length ? ` where ${conditions.join(' and ')}` : '';
}
