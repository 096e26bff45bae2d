import { afterEach, describe, expect, it, vi } from 'vitest';
import { errorKind } from '../i18n/errorDescription';
import { createBackendClient } from './client';
import { RequestTimeout, timedFetch } from './timedFetch';

/** A server that never answers: each request stays open until its signal aborts it. */
function hungServer() {
  const signals: AbortSignal[] = [];
  const fetchStub = vi.fn(
    (_input: RequestInfo | URL, init?: RequestInit) =>
      new Promise<Response>((_, reject) => {
        const signal = init?.signal;
        if (signal) signals.push(signal);
        signal?.addEventListener('abort', () => reject(new DOMException('aborted', 'AbortError')));
      }),
  );
  vi.stubGlobal('fetch', fetchStub);
  return { fetchStub, signals };
}

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

describe('timedFetch', () => {
  it('fails a request without an answer at the limit, as a timeout, and ends it', async () => {
    vi.useFakeTimers();
    const { signals } = hungServer();
    const outcome = timedFetch(1000)('http://backend.test/rest/v1/jobs').catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(999);
    expect(signals[0]?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    const error = await outcome;
    expect(error).toBeInstanceOf(RequestTimeout);
    expect(errorKind(error)).toBe('timeout');
    expect(signals[0]?.aborted).toBe(true);
  });

  it('hands on an answer that comes in time, and limits only the wait for it', async () => {
    vi.useFakeTimers();
    // The answer starts at once and its body keeps coming long after the limit.
    let push: (text: string) => void = () => undefined;
    let end: () => void = () => undefined;
    const body = new ReadableStream<Uint8Array>({
      start(controller) {
        push = (text) => controller.enqueue(new TextEncoder().encode(text));
        end = () => controller.close();
      },
    });
    vi.stubGlobal(
      'fetch',
      vi.fn(async () => new Response(body)),
    );
    const answer = await timedFetch(1000)('http://backend.test/storage/v1/object/b/big.step');
    const reading = answer.text();
    for (const part of ['a', 'b', 'c']) {
      await vi.advanceTimersByTimeAsync(5_000);
      push(part);
    }
    end();
    await expect(reading).resolves.toBe('abc');
  });

  it.each([
    ['a read', undefined, 1000],
    ['a short JSON write', JSON.stringify({ p_code: 'ABC' }), 1000],
    ['an upload of 1 MiB', new Blob([new Uint8Array(1 << 20)]), 1000 + 32_000],
    [
      'an upload of 320 KiB in a form',
      (() => {
        const form = new FormData();
        form.append('', new Blob([new Uint8Array(320 * 1024)]));
        return form;
      })(),
      1000 + 10_000,
    ],
  ])('gives %s the time to send its body, and no more, before it fails', async (...row) => {
    const [, body, allowedMs] = row;
    vi.useFakeTimers();
    const { signals } = hungServer();
    const outcome = timedFetch(1000)('http://backend.test/storage/v1/object/b/a', {
      method: body === undefined ? 'GET' : 'POST',
      body,
    }).catch((e: unknown) => e);
    await vi.advanceTimersByTimeAsync(allowedMs - 1);
    expect(signals[0]?.aborted).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(await outcome).toBeInstanceOf(RequestTimeout);
    expect(signals[0]?.aborted).toBe(true);
  });

  it("ends the request when the caller's signal aborts", async () => {
    const { signals } = hungServer();
    const caller = new AbortController();
    const outcome = timedFetch(1000)('http://backend.test/rest/v1/jobs', {
      signal: caller.signal,
    }).catch((e: unknown) => e);
    caller.abort();
    expect(((await outcome) as Error).name).toBe('AbortError');
    expect(signals[0]?.aborted).toBe(true);
  });
});

describe('the backend client', () => {
  const settings = { url: 'http://backend.test', publishableKey: 'k'.repeat(46) };

  it('reports a read against a server that refuses connections at once, without retrying', async () => {
    const transport = vi.fn(async () => {
      throw new TypeError('Load failed');
    });
    const client = createBackendClient(settings, transport);
    const started = Date.now();
    const { error } = await client.from('jobs').select('*');
    expect(Date.now() - started).toBeLessThan(900);
    expect(transport).toHaveBeenCalledTimes(1);
    expect(errorKind(error)).toBe('unreachable');
  });

  it('reports a read against a hung server as a timeout', async () => {
    vi.useFakeTimers();
    hungServer();
    const client = createBackendClient(settings);
    const result = client
      .from('jobs')
      .select('*')
      .then((r) => r);
    await vi.advanceTimersByTimeAsync(8_000);
    const { error } = await result;
    expect(errorKind(error)).toBe('timeout');
  });
});
