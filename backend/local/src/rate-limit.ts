// Throttles for the endpoints that guessing goes through (sign-in, sign-up, the invitation
// check) and a bound on concurrent password hashing, so that a flood of wrong passwords
// cannot take the CPU from every other request. Buckets refill continuously, as the
// hosted auth service's do: a full bucket allows a short burst, then one request per
// refill interval.
import { HttpError } from './http-util.ts';

export interface BucketRule {
  /** Requests allowed in a burst. */
  burst: number;
  /** Requests regained per hour. */
  perHour: number;
}

export interface RateLimits {
  /** Sign-ins and sign-ups per client address. */
  signInPerAddress: BucketRule;
  /** Failed sign-ins per e-mail address (from any client). */
  failedSignInPerEmail: BucketRule;
  /** `invitation_valid` calls per client address. */
  invitationChecksPerAddress: BucketRule;
  /** Password hashes computed at once; further ones wait in line. */
  concurrentHashes: number;
  /** Hashes that may wait; beyond that a request is refused at once. */
  hashQueue: number;
}

export const DEFAULT_RATE_LIMITS: RateLimits = {
  signInPerAddress: { burst: 30, perHour: 360 },
  failedSignInPerEmail: { burst: 10, perHour: 60 },
  invitationChecksPerAddress: { burst: 30, perHour: 360 },
  concurrentHashes: 2,
  hashQueue: 32,
};

/** The auth service's answer when a limit is reached. */
export function tooManyRequests(): HttpError {
  return new HttpError(429, {
    code: 'over_request_rate_limit',
    error_code: 'over_request_rate_limit',
    msg: 'Request rate limit reached',
    message: 'Request rate limit reached',
  });
}

export class TokenBuckets {
  private readonly buckets = new Map<string, { tokens: number; at: number }>();
  private readonly perMs: number;

  constructor(private readonly rule: BucketRule) {
    this.perMs = rule.perHour / 3_600_000;
  }

  private level(key: string, now: number): { tokens: number; at: number } {
    const b = this.buckets.get(key) ?? { tokens: this.rule.burst, at: now };
    b.tokens = Math.min(this.rule.burst, b.tokens + (now - b.at) * this.perMs);
    b.at = now;
    this.buckets.set(key, b);
    return b;
  }

  /** Whether a request may pass now (without taking a token). */
  allows(key: string): boolean {
    return this.level(key, Date.now()).tokens >= 1;
  }

  /** Takes a token; false when the bucket is empty. */
  take(key: string): boolean {
    const now = Date.now();
    const b = this.level(key, now);
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    if (this.buckets.size > 10_000) this.forgetFull(now);
    return true;
  }

  private forgetFull(now: number): void {
    for (const [key, b] of this.buckets) {
      if (b.tokens + (now - b.at) * this.perMs >= this.rule.burst) this.buckets.delete(key);
    }
  }
}

/** At most `max` tasks at once, at most `queue` waiting; more are refused with 429. */
export class Gate {
  private active = 0;
  private readonly waiting: (() => void)[] = [];

  constructor(
    private readonly max: number,
    private readonly queue: number,
  ) {}

  async run<T>(task: () => Promise<T>): Promise<T> {
    if (this.active >= this.max) {
      if (this.waiting.length >= this.queue) throw tooManyRequests();
      await new Promise<void>((resolve) => this.waiting.push(resolve));
    } else {
      this.active++;
    }
    try {
      return await task();
    } finally {
      const next = this.waiting.shift();
      if (next) next();
      else this.active--;
    }
  }
}
