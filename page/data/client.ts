// The page's one backend client, created at start-up and kept for the page's whole life.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import {
  backendConfigured,
  backendSettings,
  MISSING_KEY_WARNING,
  type BackendSettings,
} from './config';
import { askSession, sessionWithin, waitingForSessionSince } from './sessionWaits';
import { ANSWER_TIMEOUT_MS, timedFetch } from './timedFetch';

export const AUTH_STORAGE_KEY = 'corvane-auth';

// Without a key the client still has to exist (the frame shows a warning bar instead of
// failing); every request then fails at the service, which says why.
const UNCONFIGURED_KEY = 'unconfigured';

let client: SupabaseClient | undefined;

export function createBackendClient(
  settings: BackendSettings = backendSettings,
  transport: typeof fetch = timedFetch(),
): SupabaseClient {
  if (!backendConfigured(settings)) console.warn(MISSING_KEY_WARNING);
  const client = createClient(settings.url, settings.publishableKey || UNCONFIGURED_KEY, {
    auth: {
      storageKey: AUTH_STORAGE_KEY,
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: false,
    },
    global: { fetch: transport },
  });
  withoutReadRetries(client);
  limitDataRequests(client);
  return client;
}

/**
 * A data request (REST, storage) first waits for the session's access token, which the auth
 * client renews when it has expired, retrying a server that does not answer for up to 30 s.
 * The transport's limit starts only after that. So the limit is set around the whole request
 * here, the wait for the token included (counted from when the page began to wait for it, so
 * a request made late in a long renewal fails at once), and a request whose token could not be
 * renewed fails with that failure: the auth client would send it on with the anonymous key,
 * and a view would take the empty answer the backend gives the anonymous role for "nothing
 * there".
 */
export function limitDataRequests(
  client: SupabaseClient,
  limitMs: number = ANSWER_TIMEOUT_MS,
): void {
  const withRenewedSession =
    (send: typeof fetch): typeof fetch =>
    async (input, init) => {
      const since = waitingForSessionSince(client) ?? Date.now();
      const { error } = await sessionWithin(askSession(client), since, limitMs);
      if (error) throw error;
      return send(input, init);
    };
  // supabase-js hands these settings on to neither client; both read `fetch` for every request.
  const parts = client as unknown as Record<'rest' | 'storage', { fetch?: typeof fetch }>;
  for (const part of [parts.rest, parts.storage]) {
    if (part.fetch) part.fetch = timedFetch(limitMs, withRenewedSession(part.fetch));
  }
}

/**
 * The REST client retries a failed read three times, 1, 2 and 4 s apart, before it reports; the
 * query cache then retries once more. With the server down a view would wait 15 s to say so.
 * Retrying is left to the query cache alone. supabase-js does not hand this setting on, so it
 * is set on its REST client, which reads it for every query it builds.
 */
export function withoutReadRetries(client: SupabaseClient): void {
  const rest = (client as unknown as { rest?: { retry?: boolean } }).rest;
  if (rest) rest.retry = false;
}

/** The shared client; created on first use when start-up has not made it yet. */
export function backend(): SupabaseClient {
  client ??= createBackendClient();
  return client;
}

export function initBackend(): SupabaseClient {
  return backend();
}
