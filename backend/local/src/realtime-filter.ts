// The one filter a postgres_changes subscription may carry (`column=op.value`), parsed
// against the table and matched against a changed row.
import type { Table } from './catalog.ts';

export interface Filter {
  column: string;
  op: string;
  values: string[];
}

const FILTER_OPS = new Set(['eq', 'neq', 'lt', 'lte', 'gt', 'gte', 'in']);

export function parseFilter(text: string, table: Table): Filter {
  const m = /^([^=]+)=(eq|neq|lt|lte|gt|gte|in)\.(.*)$/s.exec(text);
  if (!m || !FILTER_OPS.has(m[2]!)) throw new Error(`invalid filter "${text}"`);
  const column = m[1]!;
  if (!table.columns.has(column)) throw new Error(`unknown column "${column}" in filter`);
  const raw = m[3]!;
  const values =
    m[2] === 'in'
      ? raw
          .replace(/^\(|\)$/g, '')
          .split(',')
          .map((v) => v.trim().replace(/^"(.*)"$/, '$1'))
      : [raw];
  return { column, op: m[2]!, values };
}

function compare(a: string, b: string): number {
  const x = Number(a);
  const y = Number(b);
  if (a !== '' && b !== '' && !Number.isNaN(x) && !Number.isNaN(y)) return x - y;
  return a < b ? -1 : a > b ? 1 : 0;
}

/** A column the row does not carry (a DELETE's old row holds only its replica identity) never matches. */
export function filterMatches(filter: Filter, row: Record<string, unknown> | null): boolean {
  if (!row) return false;
  const value = row[filter.column];
  if (value === null || value === undefined) return false;
  const text = typeof value === 'object' ? JSON.stringify(value) : String(value);
  const wanted = filter.values[0] ?? '';
  switch (filter.op) {
    case 'eq':
      return text === wanted;
    case 'neq':
      return text !== wanted;
    case 'lt':
      return compare(text, wanted) < 0;
    case 'lte':
      return compare(text, wanted) <= 0;
    case 'gt':
      return compare(text, wanted) > 0;
    case 'gte':
      return compare(text, wanted) >= 0;
    case 'in':
      return filter.values.includes(text);
    default:
      return false;
  }
}
