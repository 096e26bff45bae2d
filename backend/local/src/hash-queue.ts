// Password hashing, bounded and shared fairly. At most `width` hashes run at once (each
// takes a thread of the pool and most of a core); the others wait in one line per client
// address and are served round-robin, so that one address's flood does not stand in front
// of everyone else. Addresses without a recent failed sign-in are served before those with
// one (asked when a place is handed out, not when the line was joined): a flood of wrong
// passwords then delays its own senders, not the users who type theirs right. The waiting
// room is bounded; when it is full, a newcomer takes the place of the newest waiter of the
// longest line of a failing address, or of any longer line than the newcomer's own would
// become, and that waiter is refused instead.
import { tooManyRequests } from './rate-limit.ts';

interface Waiter {
  start(): void;
  refuse(err: Error): void;
}

export class HashQueue {
  private running = 0;
  private waiting = 0;
  /** Lines of waiters by client address; the map's order is the round-robin order. */
  private readonly lines = new Map<string, Waiter[]>();

  constructor(
    private readonly width: number,
    private readonly room: number,
    /** Whether an address has no recent failed sign-in. */
    private readonly trusted: (address: string) => boolean,
  ) {}

  async run<T>(address: string, task: () => Promise<T>): Promise<T> {
    if (this.running < this.width) this.running++;
    else await this.wait(address);
    try {
      return await task();
    } finally {
      this.next();
    }
  }

  private wait(address: string): Promise<void> {
    if (this.waiting >= this.room && !this.makeRoom(address)) throw tooManyRequests();
    return new Promise<void>((start, refuse) => {
      const line = this.lines.get(address) ?? [];
      line.push({ start, refuse });
      this.lines.set(address, line);
      this.waiting++;
    });
  }

  /** Hands the finished hash's place to the next waiter, if any. */
  private next(): void {
    let chosen: string | undefined;
    for (const address of this.lines.keys()) {
      chosen ??= address;
      if (this.trusted(address)) {
        chosen = address;
        break;
      }
    }
    if (chosen === undefined) {
      this.running--;
      return;
    }
    const line = this.lines.get(chosen)!;
    const waiter = line.shift()!;
    this.lines.delete(chosen);
    if (line.length > 0) this.lines.set(chosen, line); // to the back of the round
    this.waiting--;
    waiter.start();
  }

  private makeRoom(address: string): boolean {
    const newcomerTrusted = this.trusted(address);
    const own = this.lines.get(address)?.length ?? 0;
    let victim: [string, Waiter[], boolean] | undefined;
    for (const [other, line] of this.lines) {
      const failing = !this.trusted(other);
      const better =
        !victim ||
        (failing && !victim[2]) ||
        (failing === victim[2] && line.length > victim[1].length);
      if (better) victim = [other, line, failing];
    }
    if (!victim) return false;
    const [other, line, failing] = victim;
    if (!(failing && newcomerTrusted) && line.length <= own + 1) return false;
    line.pop()!.refuse(tooManyRequests());
    if (line.length === 0) this.lines.delete(other);
    this.waiting--;
    return true;
  }
}
