// `/realtime/v1/websocket`: Phoenix channels carrying `postgres_changes`. Row changes of
// the published tables come from the change feed in commit order; each goes to the
// channels whose subscription matches it and whose caller may see it (decided in
// realtime-visibility.ts). Changes are checked ahead in a small window and delivered in
// order. DELETEs follow the hosted service: the filter is matched against the old row as
// the table's replica identity carries it, and the old row sent is its primary key only
// when row-level security is on.
// Sockets must send a heartbeat at least every `heartbeatTimeoutMs`; the server also
// pings each socket and drops the ones that stop answering (a peer gone without a FIN).
import type { IncomingMessage } from 'node:http';
import type { Duplex } from 'node:stream';
import type pg from 'pg';
import { WebSocketServer, type WebSocket } from 'ws';
import type { Catalog, Table } from './catalog.ts';
import { ChangeFeed, type Change } from './change-feed.ts';
import type { Caller, Identity } from './identity.ts';
import { isUnavailable } from './pg-errors.ts';
import { filterMatches, parseFilter, type Filter } from './realtime-filter.ts';
import { VisibilityChecker } from './realtime-visibility.ts';

type Message = [string | null, string | null, string, string, Record<string, unknown>];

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
  lastHeartbeat: number;
  answeredPing: boolean;
  /** Messages of one socket are handled one after another, in the order they came. */
  inbox: Promise<void>;
}

interface Delivery {
  conn: Connection;
  channel: Channel;
  ids: number[];
}

export interface RealtimeLimits {
  /** A socket that sends no heartbeat for this long is closed (default 60 s). */
  heartbeatTimeoutMs: number;
  /** Interval of the server's pings; a socket that misses one answer is dropped (default 30 s). */
  pingIntervalMs: number;
  /** Channels one socket may join (default 100). */
  maxChannelsPerSocket: number;
}

export const DEFAULT_REALTIME_LIMITS: RealtimeLimits = {
  heartbeatTimeoutMs: 60_000,
  pingIntervalMs: 30_000,
  maxChannelsPerSocket: 100,
};

const EVENTS = new Set(['*', 'INSERT', 'UPDATE', 'DELETE']);
/** Changes whose checks run ahead of the one being delivered. */
const WINDOW = 64;

function pick(row: Record<string, unknown> | null, columns: string[]): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const c of columns) if (row && c in row) out[c] = row[c];
  return out;
}

export class RealtimeService {
  private readonly wss = new WebSocketServer({ noServer: true, maxPayload: 1024 * 1024 });
  private readonly connections = new Set<Connection>();
  private readonly visibility: VisibilityChecker;
  private readonly feed: ChangeFeed;
  private tail: Promise<void> = Promise.resolve();
  private inflight = 0;
  private slotFreed: (() => void) | null = null;
  private nextBindingId = 1;
  private timer: NodeJS.Timeout | null = null;
  private readonly columns = new Map<string, string>();

  constructor(
    pool: pg.Pool,
    listenerConfig: pg.ClientConfig,
    private readonly catalog: Catalog,
    private readonly identity: Identity,
    private readonly limits: RealtimeLimits = DEFAULT_REALTIME_LIMITS,
  ) {
    this.visibility = new VisibilityChecker(pool);
    this.feed = new ChangeFeed(pool, listenerConfig, (change) => this.accept(change));
  }

  async start(): Promise<void> {
    await this.feed.start();
    const every = Math.min(
      this.limits.pingIntervalMs,
      Math.max(50, this.limits.heartbeatTimeoutMs / 4),
    );
    let sincePing = 0;
    this.timer = setInterval(() => {
      sincePing += every;
      const ping = sincePing >= this.limits.pingIntervalMs;
      if (ping) sincePing = 0;
      this.sweep(ping);
    }, every);
  }

  async stop(): Promise<void> {
    if (this.timer) clearInterval(this.timer);
    for (const c of this.connections) c.ws.terminate();
    this.connections.clear();
    this.wss.close();
    await this.feed.stop();
    await this.tail;
  }

  /** Closes sockets without a recent heartbeat and those that did not answer the last ping. */
  private sweep(ping: boolean): void {
    const now = Date.now();
    for (const conn of this.connections) {
      if (now - conn.lastHeartbeat > this.limits.heartbeatTimeoutMs) {
        conn.ws.close(1000, 'heartbeat timeout');
        this.connections.delete(conn);
        setTimeout(() => conn.ws.terminate(), 1000).unref();
        continue;
      }
      if (!ping) continue;
      if (!conn.answeredPing) {
        conn.ws.terminate();
        this.connections.delete(conn);
        continue;
      }
      conn.answeredPing = false;
      conn.ws.ping();
    }
  }

  handleUpgrade(req: IncomingMessage, socket: Duplex, head: Buffer, url: URL): void {
    const apiKey = url.searchParams.get('apikey') ?? '';
    if (!this.identity.isApiKey(apiKey)) {
      socket.end('HTTP/1.1 401 Unauthorized\r\ncontent-length: 0\r\n\r\n');
      return;
    }
    const arrays = !(url.searchParams.get('vsn') ?? '2.0.0').startsWith('1.');
    this.wss.handleUpgrade(req, socket, head, (ws) => {
      const conn: Connection = {
        ws,
        arrays,
        apiKey,
        channels: new Map(),
        lastHeartbeat: Date.now(),
        answeredPing: true,
        inbox: Promise.resolve(),
      };
      this.connections.add(conn);
      ws.on('pong', () => (conn.answeredPing = true));
      ws.on('message', (data) => {
        const text = data.toString();
        conn.inbox = conn.inbox.then(() => this.onMessage(conn, text)).catch(() => {});
      });
      ws.on('close', () => this.connections.delete(conn));
      ws.on('error', () => ws.terminate());
    });
  }

  private frame(conn: Connection, msg: Message): string {
    const [join_ref, ref, topic, event, payload] = msg;
    return JSON.stringify(conn.arrays ? msg : { join_ref, ref, topic, event, payload });
  }

  private send(conn: Connection, msg: Message): void {
    if (conn.ws.readyState !== conn.ws.OPEN) return;
    conn.ws.send(this.frame(conn, msg));
  }

  private reply(
    conn: Connection,
    msg: Message,
    status: 'ok' | 'error',
    response: Record<string, unknown>,
  ) {
    this.send(conn, [msg[0], msg[1], msg[2], 'phx_reply', { status, response }]);
  }

  private async onMessage(conn: Connection, text: string): Promise<void> {
    let msg: Message;
    try {
      const parsed = JSON.parse(text) as unknown;
      if (Array.isArray(parsed)) msg = parsed as Message;
      else {
        const o = parsed as Record<string, unknown>;
        msg = [
          o.join_ref as string,
          o.ref as string,
          o.topic as string,
          o.event as string,
          (o.payload ?? {}) as Record<string, unknown>,
        ];
      }
      if (typeof msg[2] !== 'string' || typeof msg[3] !== 'string') return;
    } catch {
      return;
    }
    const [, , topic, event, payload] = msg;
    if (topic === 'phoenix' && event === 'heartbeat') {
      conn.lastHeartbeat = Date.now();
      return this.reply(conn, msg, 'ok', {});
    }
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
        this.send(conn, [
          channel.joinRef,
          null,
          topic,
          'system',
          {
            status: 'error',
            extension: 'system',
            message: 'Invalid token',
            channel: topic,
          },
        ]);
        this.send(conn, [channel.joinRef, null, topic, 'phx_close', {}]);
      }
      return;
    }
    if (msg[1]) this.reply(conn, msg, 'ok', {});
  }

  private async join(conn: Connection, msg: Message): Promise<void> {
    const [joinRef, , topic, , payload] = msg;
    if (!conn.channels.has(topic) && conn.channels.size >= this.limits.maxChannelsPerSocket) {
      return this.reply(conn, msg, 'error', { reason: 'Too many channels' });
    }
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
        const filter =
          typeof item.filter === 'string' && item.filter ? parseFilter(item.filter, table) : null;
        bindings.push({
          id: this.nextBindingId++,
          event,
          schema,
          table: tableName,
          filter,
          echo: item,
        });
      }
    } catch (err) {
      return this.reply(conn, msg, 'error', { reason: (err as Error).message });
    }
    conn.channels.set(topic, { topic, joinRef, caller, bindings });
    this.reply(conn, msg, 'ok', {
      postgres_changes: bindings.map((b) => ({ ...b.echo, id: b.id })),
    });
    if (bindings.length > 0) {
      this.send(conn, [
        joinRef,
        null,
        topic,
        'system',
        {
          status: 'ok',
          extension: 'postgres_changes',
          message: 'Subscribed to PostgreSQL',
          channel: topic.replace(/^realtime:/, ''),
        },
      ]);
    }
  }

  /**
   * Takes the next change from the feed. Its check starts at once; it is delivered after
   * the changes before it, and the feed waits only while `WINDOW` changes are in flight.
   */
  private async accept(change: Change): Promise<void> {
    const checked = this.check(change);
    checked.catch(() => {}); // handled in turn below; it may fail before its turn comes
    this.inflight++;
    this.tail = this.tail.then(async () => {
      try {
        const send = await checked;
        send?.();
        this.feed.done(change.id);
      } catch (err) {
        // Without the database the check cannot be made: the change is read again later.
        if (isUnavailable(err)) this.feed.retry(change.id);
        else {
          console.error(
            `local backend: realtime change ${change.id} not delivered:`,
            (err as Error).message,
          );
          this.feed.done(change.id);
        }
      } finally {
        this.inflight--;
        this.slotFreed?.();
      }
    });
    while (this.inflight >= WINDOW) await new Promise<void>((r) => (this.slotFreed = r));
  }

  /** Finds the matching channels, checks them, and returns what sends the messages. */
  private async check(change: Change): Promise<(() => void) | null> {
    if (this.connections.size === 0) return null;
    const table = this.catalog.table(change.schema_name, change.table_name);
    if (!table) return null;
    const row =
      change.change_type === 'DELETE'
        ? pick(change.old_record, table.replicaIdentity)
        : change.record;
    const deliveries: Delivery[] = [];
    for (const conn of this.connections) {
      for (const channel of conn.channels.values()) {
        const ids = channel.bindings
          .filter(
            (b) =>
              b.schema === change.schema_name &&
              b.table === change.table_name &&
              (b.event === '*' || b.event === change.change_type) &&
              (!b.filter || filterMatches(b.filter, row)),
          )
          .map((b) => b.id);
        if (ids.length) deliveries.push({ conn, channel, ids });
      }
    }
    if (deliveries.length === 0) return null;
    const allowed = await this.visibility.visible(
      table,
      change,
      deliveries.map((d) => d.channel.caller),
    );
    const data = this.changeJson(table, change);
    return () => {
      deliveries.forEach((d, i) => {
        if (!allowed[i] || d.conn.channels.get(d.channel.topic) !== d.channel) return;
        if (d.conn.ws.readyState !== d.conn.ws.OPEN) return;
        const payload = `{"ids":${JSON.stringify(d.ids)},"data":${data}}`;
        const topic = JSON.stringify(d.channel.topic);
        d.conn.ws.send(
          d.conn.arrays
            ? `[null,null,${topic},"postgres_changes",${payload}]`
            : `{"join_ref":null,"ref":null,"topic":${topic},"event":"postgres_changes","payload":${payload}}`,
        );
      });
    };
  }

  /** The `data` object of a change, serialised once for all its subscribers. */
  private changeJson(table: Table, change: Change): string {
    const key = `${table.schema}.${table.name}`;
    let columns = this.columns.get(key);
    if (!columns) {
      columns = JSON.stringify(
        [...table.columns.values()].map((c) => ({ name: c.name, type: c.udt })),
      );
      this.columns.set(key, columns);
    }
    const old =
      change.change_type === 'INSERT'
        ? {}
        : pick(change.old_record, table.rls ? table.primaryKey : table.replicaIdentity);
    return (
      `{"schema":${JSON.stringify(change.schema_name)},"table":${JSON.stringify(change.table_name)},` +
      `"commit_timestamp":${JSON.stringify(change.committed_at)},"type":"${change.change_type}",` +
      `"columns":${columns},"record":${JSON.stringify(change.change_type === 'DELETE' ? {} : change.record)},` +
      `"old_record":${JSON.stringify(old)},"errors":null}`
    );
  }
}
