// `/realtime/v1/websocket`: Phoenix channels carrying `postgres_changes`. Row changes of
// the published tables are captured by a trigger, announced with NOTIFY on commit and
// handed out here in commit order. Each change goes only to channels whose caller may
// see the row: the row is read back as that caller, so the tables' row-level security
// decides. A deleted row is put back for the check inside a transaction that is always
// rolled back.
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import pg from 'pg';
import { WebSocketServer, type WebSocket } from 'ws';
import type { Catalog, Table } from './catalog.ts';
import { asCaller, quoteIdent } from './database.ts';
import type { Caller, Identity } from './identity.ts';

type Message = [string | null, string | null, string, string, Record<string, unknown>];

interface Filter {
  column: string;
  op: string;
  values: string[];
}

interface Binding {
  id: number;
  event: string;
  schema: string;
  table: string;
  filter: Filter | null;
  echo: Record<string, unknown>;
}

interface Channel {
  topic: string;
  joinRef: string | null;
  caller: Caller;
  bindings: Binding[];
}

interface Connection {
  ws: WebSocket;
  arrays: boolean;
  apiKey: string;
  channels: Map<string, Channel>;
}

interface Change {
  id: string;
  schema_name: string;
  table_name: string;
  change_type: 'INSERT' | 'UPDATE' | 'DELETE';
  record: Record<string, unknown> | null;
  old_record: Record<string, unknown> | null;
  committed_at: Date;
}

const FILTER_OPS = new Set(['eq', 'neq', 'lt', 'lte', 'gt', 'gte', 'in']);
const EVENTS = new Set(['*', 'INSERT', 'UPDATE', 'DELETE']);

function parseFilter(text: string, table: Table): Filter {
  const m = /^([^=]+)=(eq|neq|lt|lte|gt|gte|in)\.(.*)$/s.exec(text);
  if (!m || !FILTER_OPS.has(m[2]!)) throw new Error(`invalid filter "${text}"`);
  const column = m[1]!;
  if (!table.columns.has(column)) throw new Error(`unknown column "${column}" in filter`);
  const raw = m[3]!;
  const values =
    m[2] === 'in'
      ? raw.replace(/^\(|\)$/g, '').split(',').map((v) => v.trim().replace(/^"(.*)"$/, '$1'))
      : [raw];
  return { column, op: m[2]!, values };
}

function compare(a: string, b: string): number {
  const x = Number(a);
  const y = Number(b);
  if (a !== '' && b !== '' && !Number.isNaN(x) && !Number.isNaN(y)) return x - y;
  return a < b ? -1 : a > b ? 1 : 0;
}

function filterMatches(filter: Filter, row: Record<string, unknown> | null): boolean {
  if (!row) return false;
  const value = row[filter.column];
  if (value === null || value === undefined) return false;
  const text = typeof value === 'object' ? JSON.stringify(value) : String(value);
  const wanted = filter.values[0] ?? '';
  switch (filter.op) {
    case 'eq': return text === wanted;
    case 'neq': return text !== wanted;
    case 'lt': return compare(text, wanted) < 0;
    case 'lte': return compare(text, wanted) <= 0;
    case 'gt': return compare(text, wanted) > 0;
    case 'gte': return compare(text, wanted) >= 0;
    case 'in': return filter.values.includes(text);
    default: return false;
  }
}

export interface RealtimeConnectionInfo {
  host: string;
  user: string;
  database: string;
}

export class RealtimeService {
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: 1024 * 1024 });
  private readonly connections = new Set<Connection>();
  private listener: pg.Client | null = null;
  private queue: Promise<void> = Promise.resolve();
  private nextBindingId = 1;

  constructor(
    private readonly pool: pg.Pool,
    private readonly catalog: Catalog,
    private readonly identity: Identity,
  ) {}

  async start(db: RealtimeConnectionInfo): Promise<void> {
    const listener = new pg.Client(db);
    await listener.connect();
    listener.on('notification', (n) => {
      if (n.channel !== 'local_backend_changes' || !n.payload) return;
      const id = n.payload;
      this.queue = this.queue.then(() => this.dispatch(id)).catch(() => {});
    });
    listener.on('error', () => {});
    await listener.query('listen local_backend_changes');
    this.listener = listener;
  }

  async stop(): Promise<void> {
    for (const c of this.connections) c.ws.terminate();
    this.connections.clear();
    this.wss.close();
    await this.queue;
    await this.listener?.end().catch(() => {});
  }

  handleUpgrade(req: IncomingMessage, socket: Duplex, head: Buffer, url: URL): void {
    const apiKey = url.searchParams.get('apikey') ?? '';
    if (!this.identity.isApiKey(apiKey)) {
      socket.end('HTTP/1.1 401 Unauthorized\r\ncontent-length: 0\r\n\r\n');
      return;
    }
    const arrays = !(url.searchParams.get('vsn') ?? '2.0.0').startsWith('1.');
    this.wss.handleUpgrade(req, socket, head, (ws) => {
      const conn: Connection = { ws, arrays, apiKey, channels: new Map() };
      this.connections.add(conn);
      ws.on('message', (data) => {
        void this.onMessage(conn, data.toString()).catch(() => {});
      });
      ws.on('close', () => this.connections.delete(conn));
      ws.on('error', () => ws.terminate());
    });
  }

  private send(conn: Connection, msg: Message): void {
    if (conn.ws.readyState !== conn.ws.OPEN) return;
    const [join_ref, ref, topic, event, payload] = msg;
    conn.ws.send(JSON.stringify(conn.arrays ? msg : { join_ref, ref, topic, event, payload }));
  }

  private reply(conn: Connection, msg: Message, status: 'ok' | 'error', response: Record<string, unknown>) {
    this.send(conn, [msg[0], msg[1], msg[2], 'phx_reply', { status, response }]);
  }

  private async onMessage(conn: Connection, text: string): Promise<void> {
    let msg: Message;
    try {
      const parsed = JSON.parse(text) as unknown;
      if (Array.isArray(parsed)) msg = parsed as Message;
      else {
        const o = parsed as Record<string, unknown>;
        msg = [o.join_ref as string, o.ref as string, o.topic as string, o.event as string,
          (o.payload ?? {}) as Record<string, unknown>];
      }
      if (typeof msg[2] !== 'string' || typeof msg[3] !== 'string') return;
    } catch {
      return;
    }
    const [, , topic, event, payload] = msg;
    if (topic === 'phoenix' && event === 'heartbeat') return this.reply(conn, msg, 'ok', {});
    if (event === 'phx_join') return this.join(conn, msg);
    if (event === 'phx_leave') {
      conn.channels.delete(topic);
      this.reply(conn, msg, 'ok', {});
      this.send(conn, [msg[0], null, topic, 'phx_close', {}]);
      return;
    }
    if (event === 'access_token') {
      const channel = conn.channels.get(topic);
      const token = typeof payload?.access_token === 'string' ? payload.access_token : '';
      if (!channel) return;
      const caller = await this.identity.fromToken(token);
      if (caller) {
        channel.caller = caller;
      } else {
        conn.channels.delete(topic);
        this.send(conn, [channel.joinRef, null, topic, 'system', {
          status: 'error', extension: 'system', message: 'Invalid token', channel: topic,
        }]);
        this.send(conn, [channel.joinRef, null, topic, 'phx_close', {}]);
      }
      return;
    }
    if (msg[1]) this.reply(conn, msg, 'ok', {});
  }

  private async join(conn: Connection, msg: Message): Promise<void> {
    const [joinRef, , topic, , payload] = msg;
    const token = typeof payload?.access_token === 'string' ? payload.access_token : conn.apiKey;
    const caller = await this.identity.fromToken(token);
    if (!caller) return this.reply(conn, msg, 'error', { reason: 'Invalid token' });
    const config = (payload?.config ?? {}) as Record<string, unknown>;
    const requested = Array.isArray(config.postgres_changes) ? config.postgres_changes : [];
    const bindings: Binding[] = [];
    try {
      for (const item of requested as Record<string, unknown>[]) {
        const event = String(item.event ?? '*').toUpperCase();
        const schema = String(item.schema ?? 'public');
        const tableName = String(item.table ?? '');
        if (!EVENTS.has(event)) throw new Error(`unknown event "${item.event}"`);
        const table = this.catalog.table(schema, tableName);
        if (!table) throw new Error(`unknown table "${schema}.${tableName}"`);
        const filter = typeof item.filter === 'string' && item.filter ? parseFilter(item.filter, table) : null;
        bindings.push({ id: this.nextBindingId++, event, schema, table: tableName, filter, echo: item });
      }
    } catch (err) {
      return this.reply(conn, msg, 'error', { reason: (err as Error).message });
    }
    conn.channels.set(topic, { topic, joinRef, caller, bindings });
    this.reply(conn, msg, 'ok', {
      postgres_changes: bindings.map((b) => ({ ...b.echo, id: b.id })),
    });
    if (bindings.length > 0) {
      this.send(conn, [joinRef, null, topic, 'system', {
        status: 'ok',
        extension: 'postgres_changes',
        message: 'Subscribed to PostgreSQL',
        channel: topic.replace(/^realtime:/, ''),
      }]);
    }
  }

  private async dispatch(id: string): Promise<void> {
    const { rows } = await this.pool.query<Change>(
      'delete from local_backend.changes where id = $1 returning *',
      [id],
    );
    const change = rows[0];
    if (!change || this.connections.size === 0) return;
    const table = this.catalog.table(change.schema_name, change.table_name);
    if (!table) return;
    const row = change.change_type === 'DELETE' ? change.old_record : change.record;
    const deliveries: { conn: Connection; channel: Channel; ids: number[] }[] = [];
    for (const conn of this.connections) {
      for (const channel of conn.channels.values()) {
        const ids = channel.bindings
          .filter((b) =>
            b.schema === change.schema_name && b.table === change.table_name &&
            (b.event === '*' || b.event === change.change_type) &&
            (!b.filter || filterMatches(b.filter, row)))
          .map((b) => b.id);
        if (ids.length) deliveries.push({ conn, channel, ids });
      }
    }
    if (deliveries.length === 0) return;

    // One check per distinct caller, however many channels it has open.
    const verdicts = new Map<string, Promise<boolean>>();
    const maySee = (caller: Caller): Promise<boolean> => {
      const key = `${caller.role}:${JSON.stringify(caller.claims)}`;
      let verdict = verdicts.get(key);
      if (!verdict) {
        verdict = this.visible(caller, table, change).catch(() => false);
        verdicts.set(key, verdict);
      }
      return verdict;
    };
    const allowed = await Promise.all(deliveries.map((d) => maySee(d.channel.caller)));
    const columns = [...table.columns.values()].map((c) => ({ name: c.name, type: c.udt }));
    deliveries.forEach((d, i) => {
      if (!allowed[i]) return;
      const full = d.channel.caller.role === 'service_role';
      const old = change.change_type === 'INSERT' ? null : change.old_record;
      this.send(d.conn, [null, null, d.channel.topic, 'postgres_changes', {
        ids: d.ids,
        data: {
          schema: change.schema_name,
          table: change.table_name,
          commit_timestamp: change.committed_at.toISOString(),
          type: change.change_type,
          columns,
          record: change.change_type === 'DELETE' ? {} : change.record,
          old_record: old === null ? {} : full ? old : this.pkOnly(table, old),
          errors: null,
        },
      }]);
    });
  }

  private pkOnly(table: Table, row: Record<string, unknown> | null): Record<string, unknown> {
    const out: Record<string, unknown> = {};
    for (const k of table.primaryKey) if (row && k in row) out[k] = row[k];
    return out;
  }

  /** Whether the caller's row-level security lets it see the changed row. */
  private async visible(caller: Caller, table: Table, change: Change): Promise<boolean> {
    const exp = typeof caller.claims.exp === 'number' ? caller.claims.exp : null;
    if (exp !== null && exp * 1000 < Date.now()) return false;
    if (caller.role === 'service_role') return true;
    const row = change.change_type === 'DELETE' ? change.old_record : change.record;
    if (!row || table.primaryKey.length === 0) return false;
    const target = `${quoteIdent(table.schema)}.${quoteIdent(table.name)}`;
    const keys = table.primaryKey.map((k, i) => `_t.${quoteIdent(k)} = $${i + 1}`).join(' and ');
    const keyValues = table.primaryKey.map((k) => String(row[k]));
    // First the row as it is now, read as the caller. No lock is taken: a claimer using
    // `skip locked` must never pass over a row because a check is looking at it.
    const current = await asCaller(this.pool, caller, async (client) => {
      const r = await client.query(`select 1 from ${target} _t where ${keys}`, keyValues);
      return (r.rowCount ?? 0) > 0;
    });
    if (current) return true;
    const exists = await this.pool.query(`select 1 from ${target} _t where ${keys}`, keyValues);
    if ((exists.rowCount ?? 0) > 0) return false;
    // The row is gone (deleted, or deleted right after this change): put the captured
    // version back inside a transaction that is always rolled back (replica mode fires no
    // triggers or foreign-key checks) and read it as the caller.
    const client = await this.pool.connect();
    try {
      await client.query('begin');
      await client.query('set local session_replication_role = replica');
      await client.query(
        `insert into ${target} overriding system value
         select * from json_populate_record(null::${target}, $1::json)`,
        [JSON.stringify(row)],
      );
      await client.query(
        `select set_config('role', $1, true), set_config('request.jwt.claims', $2, true)`,
        [caller.role, JSON.stringify(caller.claims)],
      );
      const r = await client.query(`select 1 from ${target} _t where ${keys}`, keyValues);
      return (r.rowCount ?? 0) > 0;
    } finally {
      await client.query('rollback').catch(() => {});
      client.release();
    }
  }
}
