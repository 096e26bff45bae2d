// Since when the page has been waiting for the auth client's session. Asking for it renews an
// expired token first, and every caller waits on that one renewal: a request that starts now
// has in truth been waiting since the first of them asked.
import type { SupabaseClient } from '@supabase/supabase-js';
import { RequestTimeout } from './timedFetch';

const pendingWaits = new WeakMap<SupabaseClient, Set<{ since: number }>>();

function waitsOf(client: SupabaseClient): Set<{ since: number }> {
  let waits = pendingWaits.get(client);
  if (!waits) pendingWaits.set(client, (waits = new Set()));
  return waits;
}

/** The client's session, asked for so that the wait is counted; the page asks only this way. */
export async function askSession(client: SupabaseClient) {
  const waits = waitsOf(client);
  const wait = { since: Date.now() };
  waits.add(wait);
  try {
    return await client.auth.getSession();
  } finally {
    waits.delete(wait);
  }
}

/** When the oldest of the page's pending requests for the session began, if one is pending. */
export function waitingForSessionSince(client: SupabaseClient): number | null {
  const waits = waitsOf(client);
  return waits.size === 0 ? null : Math.min(...[...waits].map((wait) => wait.since));
}

/** The session's answer, or a timeout once `limitMs` have passed since `since`. */
export function sessionWithin<T>(answer: Promise<T>, since: number, limitMs: number): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(
      () => reject(new RequestTimeout(limitMs)),
      Math.max(0, since + limitMs - Date.now()),
    );
    answer.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error);
      },
    );
  });
}
