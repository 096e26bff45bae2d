// Since when the page has been waiting for the auth client's session. Asking for it renews an
// expired token first, and every caller waits on that one renewal: a request that starts now
// has in truth been waiting since the first of them asked.
import type { SupabaseClient } from '@supabase/supabase-js';
import { RequestTimeout } from './timedFetch';

/** Counts every request for the session from here on; gives the start of the oldest pending. */
export function followSessionWaits(client: SupabaseClient): () => number | null {
  const auth = client.auth;
  const ask = auth.getSession.bind(auth);
  const pending = new Set<{ since: number }>();
  auth.getSession = async () => {
    const wait = { since: Date.now() };
    pending.add(wait);
    try {
      return await ask();
    } finally {
      pending.delete(wait);
    }
  };
  return () => (pending.size === 0 ? null : Math.min(...[...pending].map((wait) => wait.since)));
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
