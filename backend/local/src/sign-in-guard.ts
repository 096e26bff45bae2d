// Failed sign-ins, counted so that guessing is bounded without locking an account's owner
// out. The hard limit counts failures per (account, client address): one client's wrong
// passwords shut out that client only. A softer limit per account bounds guessing spread
// over many addresses: once an account has failed often lately, it may only be tried from
// addresses without a recent failed sign-in, once each. A failure is reserved before the
// password is checked, in the same turn of the event loop as the check of the limits, so
// that concurrent attempts cannot all pass the check before any of them is counted; a
// right password gives the reservation back.
import { tooManyRequests, TokenBuckets, type RateLimits } from './rate-limit.ts';

/** Addresses remembered at most; beyond that the oldest failures are forgotten first. */
const MAX_REMEMBERED = 100_000;

export interface SignInAttempt {
  /** Settles the reserved failure: it stands when the password was wrong, else it goes back. */
  settle(wrongPassword: boolean): void;
}

type GuardLimits = Pick<
  RateLimits,
  'failedSignInPerAccountAddress' | 'failedSignInPerAccount' | 'failureMemoryMs'
>;

export class SignInGuard {
  private readonly perAccountAddress: TokenBuckets;
  private readonly perAccount: TokenBuckets;
  /** When each client address last failed a sign-in. */
  private readonly failedAt = new Map<string, number>();

  constructor(private readonly limits: GuardLimits) {
    this.perAccountAddress = new TokenBuckets(limits.failedSignInPerAccountAddress);
    this.perAccount = new TokenBuckets(limits.failedSignInPerAccount);
  }

  /** Whether a sign-in from `address` failed lately. */
  failedLately(address: string): boolean {
    const at = this.failedAt.get(address);
    if (at === undefined) return false;
    if (Date.now() - at < this.limits.failureMemoryMs) return true;
    this.failedAt.delete(address);
    return false;
  }

  /** Reserves a failure for a sign-in to `email` from `address`; 429 when the limits say no. */
  reserve(email: string, address: string): SignInAttempt {
    const pair = JSON.stringify([email, address]);
    if (!this.perAccountAddress.allows(pair)) throw tooManyRequests();
    const fromAccount = this.perAccount.take(email);
    if (!fromAccount && !(this.perAccountAddress.full(pair) && !this.failedLately(address)))
      throw tooManyRequests();
    this.perAccountAddress.take(pair);
    let settled = false;
    return {
      settle: (wrongPassword) => {
        if (settled) return;
        settled = true;
        if (wrongPassword) return this.remember(address);
        this.perAccountAddress.giveBack(pair);
        if (fromAccount) this.perAccount.giveBack(email);
      },
    };
  }

  private remember(address: string): void {
    const now = Date.now();
    this.failedAt.delete(address); // re-inserted last: the map stays ordered by time
    this.failedAt.set(address, now);
    for (const [key, at] of this.failedAt) {
      if (now - at < this.limits.failureMemoryMs && this.failedAt.size <= MAX_REMEMBERED) break;
      this.failedAt.delete(key);
    }
  }
}
