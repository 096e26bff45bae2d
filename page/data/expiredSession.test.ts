// A signed-in page whose access token has expired while the auth service does not answer: the
// real backend client renews the token before each data request, retrying for up to 30 s. A
// view must still hear within the request limit that its data is not coming, and never get the
// empty answer the backend gives the anonymous role in its place.
import { QueryClient } from '@tanstack/react-query';
import { createStore } from 'jotai';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { errorKind } from '../i18n/errorDescription';
import { AUTH_STORAGE_KEY, createBackendClient } from './client';
import { followSession, sessionAtom, sessionReadyAtom } from './session';
import { ANSWER_TIMEOUT_MS } from './timedFetch';

const SETTINGS = { url: 'http://backend.test', publishableKey: 'k'.repeat(46) };

/** The auth service as the test sets it; the REST service answers every read with no rows. */
function backendWhoseAuth(token: 'stalls' | 'refuses') {
  const dataRequests: { path: string; authorization: string | null }[] = [];
  vi.stubGlobal('fetch', async (input: RequestInfo | URL, init?: RequestInit) => {
    const url = new URL(String(input));
    if (url.pathname === '/auth/v1/token') {
      if (token === 'refuses') throw new TypeError('Failed to fetch');
      return new Promise<Response>((_, reject) =>
        init?.signal?.addEventListener('abort', () => reject(new DOMException('', 'AbortError'))),
      );
    }
    dataRequests.push({
      path: url.pathname,
      authorization: new Headers(init?.headers).get('Authorization'),
    });
    return Response.json([]);
  });
  return { dataRequests };
}

function storeExpiredSession() {
  const now = Math.floor(Date.now() / 1000);
  localStorage.setItem(
    AUTH_STORAGE_KEY,
    JSON.stringify({
      access_token: 'expired-access-token',
      refresh_token: 'refresh-token',
      token_type: 'bearer',
      expires_in: 3600,
      expires_at: now - 60,
      user: { id: 'u1', aud: 'authenticated', app_metadata: {}, user_metadata: {} },
    }),
  );
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
  storeExpiredSession();
});

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

function read(client: ReturnType<typeof createBackendClient>) {
  let settled = false;
  const result = Promise.resolve(client.from('jobs').select('*')).finally(() => (settled = true));
  return { result, settled: () => settled };
}

describe('a data request with an expired session', () => {
  it('fails as a timeout at the request limit while the auth service stalls', async () => {
    const { dataRequests } = backendWhoseAuth('stalls');
    const client = createBackendClient(SETTINGS);
    const jobs = read(client);
    await vi.advanceTimersByTimeAsync(ANSWER_TIMEOUT_MS - 1);
    expect(jobs.settled()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(jobs.settled()).toBe(true);
    const { data, error } = await jobs.result;
    expect(data).toBeNull();
    expect(errorKind(error)).toBe('timeout');
    await vi.advanceTimersByTimeAsync(60_000);
    expect(dataRequests).toEqual([]);
  });

  it('never goes on as the anonymous role once renewing the token has failed', async () => {
    const { dataRequests } = backendWhoseAuth('refuses');
    const client = createBackendClient(SETTINGS);
    const first = read(client);
    await vi.advanceTimersByTimeAsync(ANSWER_TIMEOUT_MS);
    expect(errorKind((await first.result).error)).toBe('timeout');
    // The auth client has given up on the token by now and remembers that for a while.
    await vi.advanceTimersByTimeAsync(30_000);
    const again = read(client);
    await vi.advanceTimersByTimeAsync(100);
    expect(again.settled()).toBe(true);
    const { data, error } = await again.result;
    expect(data).toBeNull();
    expect(errorKind(error)).toBe('unreachable');
    expect(dataRequests).toEqual([]);
  });
});

describe('restoring an expired session at page start', () => {
  it.each(['stalls', 'refuses'] as const)(
    'while the auth service %s, signs in with the stored session within the limit',
    async (token) => {
      backendWhoseAuth(token);
      const store = createStore();
      const client = createBackendClient(SETTINGS);
      const stop = followSession(client, store, new QueryClient());
      await vi.advanceTimersByTimeAsync(ANSWER_TIMEOUT_MS - 1);
      expect(store.get(sessionReadyAtom)).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      expect(store.get(sessionReadyAtom)).toBe(true);
      expect(store.get(sessionAtom)?.access_token).toBe('expired-access-token');
      // The views then ask for their data: the renewal has been waited for long enough.
      const jobs = read(client);
      await vi.advanceTimersByTimeAsync(0);
      expect(errorKind((await jobs.result).error)).toBe('timeout');
      // The renewal's retries end without an answer: the session stays, no sign-in screen.
      await vi.advanceTimersByTimeAsync(60_000);
      expect(store.get(sessionAtom)?.user.id).toBe('u1');
      stop();
    },
  );
});
