// Sits between a tab and the backend's realtime endpoint: passes every connection through,
// notes each channel join the server accepts and each row change it sends, and can hold new
// connections back until released.
import type { Page } from 'playwright-core';

type Waiters = Map<string, ((at: number) => void)[]>;

export class RealtimeTap {
  private gate = Promise.resolve();
  private open = () => {};
  private readonly joins: Waiters = new Map();
  private readonly changes: Waiters = new Map();

  /** Takes effect for the tab's next connections: reload the page after it. */
  async install(page: Page): Promise<void> {
    await page.routeWebSocket(/\/realtime\/v1\/websocket/, async (tab) => {
      await this.gate;
      const server = tab.connectToServer();
      server.onMessage((message) => {
        tab.send(message);
        const frame = parseFrame(message);
        if (isJoinReply(frame)) RealtimeTap.settle(this.joins, frame.topic);
        if (frame.event === 'postgres_changes') RealtimeTap.settle(this.changes, frame.topic);
      });
    });
  }

  /** New connections wait (in the tab they are still connecting) until `release`. */
  hold(): void {
    this.gate = new Promise((resolve) => (this.open = resolve));
  }

  release(): void {
    this.open();
  }

  /** When the server next accepts a join of this topic. */
  nextJoin(topic: string): Promise<number> {
    return RealtimeTap.wait(this.joins, topic);
  }

  /** When the server next sends a row change on this topic to the tab. */
  nextChange(topic: string): Promise<number> {
    return RealtimeTap.wait(this.changes, topic);
  }

  private static wait(waiters: Waiters, topic: string): Promise<number> {
    return new Promise((resolve) => waiters.set(topic, [...(waiters.get(topic) ?? []), resolve]));
  }

  private static settle(waiters: Waiters, topic: string): void {
    const at = Date.now();
    for (const resolve of waiters.get(topic) ?? []) resolve(at);
    waiters.delete(topic);
  }
}

interface Frame {
  joinRef: unknown;
  ref: unknown;
  topic: string;
  event: unknown;
  payload: unknown;
}

/** A server message in either wire format. */
function parseFrame(message: string | Buffer): Frame {
  const parsed = JSON.parse(message.toString()) as unknown;
  const [joinRef, ref, topic, event, payload] = Array.isArray(parsed)
    ? parsed
    : ['join_ref', 'ref', 'topic', 'event', 'payload'].map(
        (field) => (parsed as Record<string, unknown>)[field],
      );
  return { joinRef, ref, topic: String(topic), event, payload };
}

/** An accepted channel join: a reply whose ref is the join's, with status ok. */
function isJoinReply(frame: Frame): boolean {
  return (
    frame.event === 'phx_reply' &&
    frame.joinRef != null &&
    frame.joinRef === frame.ref &&
    (frame.payload as { status?: string })?.status === 'ok'
  );
}
