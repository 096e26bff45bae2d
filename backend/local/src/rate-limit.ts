// Throttles for the endpoints that guessing goes through (sign-in, sign-up, the invitation
// check) and the bounds of password hashing, so that a flood of wrong passwords cannot
// take the CPU from every other request. Buckets refill continuously, as the hosted auth
// service's do: a full bucket allows a short burst, then one request per refill interval.
import { availableParallelism } from 'node:os';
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
  /**
   * Failed sign-ins per e-mail address and client address: past it, that client may not
   * try that account at all, not even with the right password.
   */
  failedSignInPerAccountAddress: BucketRule;
  /**
   * Failed sign-ins per e-mail address from all clients: past it, only clients without a
   * recent failed sign-in may try that account (its owner elsewhere, one guess each).
   */
  failedSignInPerAccount: BucketRule;
  /** How long a client address counts as having failed a sign-in, in milliseconds. */
  failureMemoryMs: number;
  /** How long a refused sign-in or sign-up from such an address waits for its answer. */
  refusalPauseMs: number;
  /** `invitation_valid` calls per client address. */
  invitationChecksPerAddress: BucketRule;
  /** Password hashes computed at once; further ones wait in line. */
  concurrentHashes: number;
  /** Hashes that may wait; beyond that a request is refused at once. */
  hashQueue: number;
}

export const DEFAULT_RATE_LIMITS: RateLimits = {
  signInPerAddress: { burst: 30, perHour: 360 },
  failedSignInPerAccountAddress: { burst: 10, perHour: 60 },
  failedSignInPerAccount: { burst: 30, perHour: 120 },
  failureMemoryMs: 15 * 60_000,
  refusalPauseMs: 1000,
  invitationChecksPerAddress: { burst: 30, perHour: 360 },
  // One core left to everything else (the database, REST, realtime), and at most two of the
  // four threads of Node's pool, which file reads and writes need too.
  concurrentHashes: Math.min(2, Math.max(1, availableParallelism() - 1)),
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

  /** Whether a token could be taken now. */
  allows(key: string): boolean {
    return this.level(key, Date.now()).tokens >= 1;
  }

  /** Whether the bucket is full: nothing taken from it lately. */
  full(key: string): boolean {
    return this.level(key, Date.now()).tokens >= this.rule.burst;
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

  /** Returns a token taken for something that turned out not to count. */
  giveBack(key: string): void {
    const b = this.level(key, Date.now());
    b.tokens = Math.min(this.rule.burst, b.tokens + 1);
  }

  private forgetFull(now: number): void {
    for (const [key, b] of this.buckets) {
      if (b.tokens + (now - b.at) * this.perMs >= this.rule.burst) this.buckets.delete(key);
    }
  }
}
