// The stream of captured row changes, in commit order. The capture trigger keeps every
// change in `local_backend.changes` and announces it with NOTIFY; the feed hands each one
// on once and deletes it after it was handed on. A NOTIFY is lost while the listening
// connection is down (the database restarting, say), so every (re)connection first reads
// what is still stored: changes captured before a crash are delivered after it.
import pg from 'pg';

export interface Change {
  id: number;
  schema_name: string;
  table_name: string;
  change_type: 'INSERT' | 'UPDATE' | 'DELETE';
  record: Record<string, unknown> | null;
  old_record: Record<string, unknown> | null;
  /** ISO 8601 */
  committed_at: string;
}

interface StoredChange extends Omit<Change, 'id' | 'committed_at'> {
  id: string | number;
  committed_at: string | Date;
}

const CHANNEL = 'local_backend_changes';
/** How long a handed-on change's id is remembered, so a late NOTIFY of it is ignored. */
const REMEMBER_MS = 60_000;

function normalise(row: StoredChange): Change {
  return { ...row, id: Number(row.id), committed_at: new Date(row.committed_at).toISOString() };
}

export class ChangeFeed {
  private listener: pg.Client | null = null;
  private stopped = false;
  private reconnecting: Promise<void> | null = null;
  /** Changes in arrival order; an entry is a change or the fetch of one too large for NOTIFY. */
  private queue: Promise<Change | null>[] = [];
  private pumping = false;
  /** Ids handed on (or on their way), with the time, to drop repeats. */
  private readonly handled = new Map<number, number>();
  /** Ids handed on and not yet deleted from the table. */
  private readonly toDelete = new Set<number>();
  private flushTimer: NodeJS.Timeout | null = null;
  /** A delivery failed for want of the database: read the stored changes again. */
  private catchUpDue = false;

  constructor(
    private readonly pool: pg.Pool,
    private readonly listenerConfig: pg.ClientConfig,
    /** Takes a change; resolves when the next may come. Answers with `done` or `retry`. */
    private readonly deliver: (change: Change) => Promise<void>,
  ) {}

  /** Forgets changes left by an earlier run (nobody is subscribed to them) and starts listening. */
  async start(): Promise<void> {
    await this.pool.query('delete from local_backend.changes');
    await this.listen();
    this.flushTimer = setInterval(() => void this.flush(), 200);
  }

  async stop(): Promise<void> {
    this.stopped = true;
    if (this.flushTimer) clearInterval(this.flushTimer);
    await this.reconnecting;
    const listener = this.listener;
    this.listener = null;
    await listener?.end().catch(() => {});
    while (this.pumping) await new Promise((r) => setTimeout(r, 10));
    await this.flush();
  }

  /** The change was handed out: it can go. */
  done(id: number): void {
    this.toDelete.add(id);
  }

  /** A change whose delivery failed because the database went away is read again later. */
  retry(id: number): void {
    this.handled.delete(id);
    this.catchUpDue = true;
  }

  private async listen(): Promise<void> {
    const client = new pg.Client(this.listenerConfig);
    client.on('error', () => this.lost(client));
    client.on('end', () => this.lost(client));
    client.on('notification', (n) => {
      if (n.channel === CHANNEL && n.payload) this.announce(n.payload);
    });
    try {
      await client.connect();
      await client.query(`listen ${CHANNEL}`);
    } catch (err) {
      await client.end().catch(() => {});
      throw err;
    }
    this.listener = client;
    this.catchUpDue = true;
    await this.catchUp();
  }

  private lost(client: pg.Client): void {
    if (this.listener !== client || this.stopped) return;
    this.listener = null;
    client.end().catch(() => {});
    this.reconnecting ??= (async () => {
      for (let delay = 100; !this.stopped; delay = Math.min(delay * 2, 2000)) {
        await new Promise((r) => setTimeout(r, delay));
        try {
          await this.listen();
          return;
        } catch {
          // still away; try again
        }
      }
    })().finally(() => {
      this.reconnecting = null;
    });
  }

  /** Reads every stored change not handed on yet, oldest first. */
  private async catchUp(): Promise<void> {
    if (!this.catchUpDue || !this.listener) return;
    this.catchUpDue = false;
    let rows: StoredChange[];
    try {
      ({ rows } = await this.pool.query<StoredChange>(
        'select * from local_backend.changes order by id',
      ));
    } catch {
      this.catchUpDue = true;
      return;
    }
    for (const row of rows) {
      const change = normalise(row);
      if (this.handled.has(change.id) || this.toDelete.has(change.id)) continue;
      this.handled.set(change.id, Date.now());
      this.enqueue(Promise.resolve(change));
    }
  }

  private announce(payload: string): void {
    if (payload.startsWith('{')) {
      const change = normalise(JSON.parse(payload) as StoredChange);
      if (this.handled.has(change.id)) return;
      this.handled.set(change.id, Date.now());
      this.enqueue(Promise.resolve(change));
      return;
    }
    const id = Number(payload);
    if (this.handled.has(id)) return;
    this.handled.set(id, Date.now());
    this.enqueue(
      this.pool
        .query<StoredChange>('select * from local_backend.changes where id = $1', [id])
        .then((r) => (r.rows[0] ? normalise(r.rows[0]) : null))
        .catch(() => {
          this.retry(id);
          return null;
        }),
    );
  }

  private enqueue(entry: Promise<Change | null>): void {
    this.queue.push(entry);
    if (!this.pumping) void this.pump();
  }

  private async pump(): Promise<void> {
    this.pumping = true;
    try {
      while (this.queue.length > 0) {
        const change = await this.queue.shift()!;
        if (change) await this.deliver(change);
      }
    } finally {
      this.pumping = false;
    }
  }

  private async flush(): Promise<void> {
    await this.catchUp();
    const now = Date.now();
    for (const [id, at] of this.handled) {
      if (now - at > REMEMBER_MS && !this.toDelete.has(id)) this.handled.delete(id);
    }
    if (this.toDelete.size === 0) return;
    const ids = [...this.toDelete];
    try {
      await this.pool.query('delete from local_backend.changes where id = any($1::bigint[])', [
        ids,
      ]);
      for (const id of ids) this.toDelete.delete(id);
    } catch {
      // the database is away; the ids stay queued for the next flush
    }
  }
}
