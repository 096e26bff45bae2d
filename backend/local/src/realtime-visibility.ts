// Who of a change's subscribers may see it, decided as the hosted realtime service does:
// an inserted or updated row is read back by each caller under its own grants and
// row-level security; a DELETE is checked against the table grant only (the row is gone).
// Callers are grouped per user, not per token (the tabs of one user share one check), a
// role that reads every row of the table needs no check at all, and all remaining checks
// of one change run in one statement.
import type pg from 'pg';
import type { Table } from './catalog.ts';
import { quoteIdent } from './database.ts';
import type { Change } from './change-feed.ts';
import type { Caller } from './identity.ts';

/** Claims that differ between two tokens of the same sign-in state. */
const TOKEN_CLAIMS = new Set(['iat', 'exp', 'nbf', 'jti', 'session_id', 'amr']);

const keys = new WeakMap<Caller, string>();

/** Callers with the same key see the same rows. */
export function shareKey(caller: Caller): string {
  let key = keys.get(caller);
  if (key === undefined) {
    const claims = Object.entries(caller.claims).filter(([k]) => !TOKEN_CLAIMS.has(k));
    key = `${caller.role}\u0000${JSON.stringify(claims)}`;
    keys.set(caller, key);
  }
  return key;
}

function expired(caller: Caller): boolean {
  const exp = caller.claims.exp;
  return typeof exp === 'number' && exp * 1000 < Date.now();
}

export class VisibilityChecker {
  private readonly checkSql = new Map<string, string>();

  constructor(private readonly pool: pg.Pool) {}

  /** One verdict per caller, in order. Rejects when the database cannot be asked. */
  async visible(table: Table, change: Change, callers: Caller[]): Promise<boolean[]> {
    const verdicts = new Map<string, boolean>();
    const asked: { key: string; caller: Caller }[] = [];
    const askedKeys = new Set<string>();
    for (const caller of callers) {
      const key = shareKey(caller);
      if (verdicts.has(key) || askedKeys.has(key)) continue;
      if (!table.readers.has(caller.role)) verdicts.set(key, false);
      else if (change.change_type === 'DELETE' || table.readersOfAll.has(caller.role))
        verdicts.set(key, true);
      else {
        asked.push({ key, caller });
        askedKeys.add(key);
      }
    }
    if (asked.length > 0) {
      const seen = await this.ask(
        table,
        change.record ?? {},
        asked.map((a) => a.caller),
      );
      asked.forEach((a, i) => verdicts.set(a.key, seen[i] === true));
    }
    return callers.map((c) => !expired(c) && verdicts.get(shareKey(c)) === true);
  }

  private async ask(
    table: Table,
    row: Record<string, unknown>,
    callers: Caller[],
  ): Promise<boolean[]> {
    if (table.primaryKey.length === 0) return callers.map(() => false);
    const { rows } = await this.pool.query<{ v: boolean[] }>({
      name: 'realtime_visible_to',
      text: 'select local_backend.visible_to($1::regclass, $2, $3, $4, $5) as v',
      values: [
        `${quoteIdent(table.schema)}.${quoteIdent(table.name)}`,
        this.check(table),
        table.primaryKey.map((k) =>
          row[k] === null || row[k] === undefined ? null : String(row[k]),
        ),
        callers.map((c) => c.role),
        callers.map((c) => JSON.stringify(c.claims)),
      ],
    });
    return rows[0]?.v ?? [];
  }

  /** `select exists (… where key = $1[1]::type …)`: finds the row by its primary key. */
  private check(table: Table): string {
    const id = `${table.schema}.${table.name}`;
    let sql = this.checkSql.get(id);
    if (!sql) {
      const where = table.primaryKey
        .map((k, i) => `_t.${quoteIdent(k)} = ($1)[${i + 1}]::${table.keyTypes[i]}`)
        .join(' and ');
      sql = `select exists (select 1 from ${quoteIdent(table.schema)}.${quoteIdent(table.name)} _t where ${where})`;
      this.checkSql.set(id, sql);
    }
    return sql;
  }
}
