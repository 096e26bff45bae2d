// The backend client's transport: a request that has had no answer within a few seconds fails,
// so that a view waiting on a hung server says so instead of spinning on.
//
// What is limited is the wait for the answer to start, never the reading of it: a large
// download takes as long as it needs once the server has begun to send it. A request that
// sends a file is given, on top, the time a slow connection needs to send it, so an upload is
// never cut for being large, and one that hangs is still reported.

/** How long a request may wait for the server to start answering, once its body is sent. */
export const ANSWER_TIMEOUT_MS = 8_000;

/** The slowest sending the limit allows for: 32 KiB each second, a poor mobile uplink. */
export const SLOWEST_SEND_BYTES_PER_S = 32 * 1024;

export class RequestTimeout extends Error {
  constructor(readonly limitMs: number) {
    super(`the server did not answer within ${Math.round(limitMs / 1000)} s`);
    // The name every layer (and the page's error texts) knows a timeout by.
    this.name = 'TimeoutError';
  }
}

/** How many bytes a request body sends, or null when that cannot be told without reading it. */
export function bodyBytes(body: BodyInit | null | undefined): number | null {
  if (body === null || body === undefined) return 0;
  if (typeof body === 'string') return new TextEncoder().encode(body).byteLength;
  if (body instanceof Blob) return body.size;
  if (body instanceof ArrayBuffer) return body.byteLength;
  if (ArrayBuffer.isView(body)) return body.byteLength;
  if (body instanceof URLSearchParams) return body.toString().length;
  if (body instanceof FormData) {
    let total = 0;
    for (const [, value] of body) {
      total += typeof value === 'string' ? new TextEncoder().encode(value).byteLength : value.size;
    }
    return total;
  }
  return null;
}

/**
 * The wait a request is allowed: the answer limit, plus the sending time of its body at the
 * slowest rate allowed for. A body of unknown length (a stream, which the page does not send)
 * gets the answer limit alone rather than none: a hang must always end.
 */
export function answerLimitMs(init: RequestInit | undefined, limitMs = ANSWER_TIMEOUT_MS) {
  const bytes = bodyBytes(init?.body) ?? 0;
  return limitMs + Math.floor((bytes * 1000) / SLOWEST_SEND_BYTES_PER_S);
}

/**
 * `send` (the page's fetch unless told otherwise) with the wait for its answer limited. The
 * limit runs from the call, so whatever `send` waits for before the request leaves counts too.
 */
export function timedFetch(
  limitMs: number = ANSWER_TIMEOUT_MS,
  send: typeof fetch = (input, init) => globalThis.fetch(input, init),
): typeof fetch {
  return (input, init) => {
    const allowedMs = answerLimitMs(init, limitMs);
    const controller = new AbortController();
    const callerSignal = init?.signal;
    const forwardAbort = () => controller.abort(callerSignal?.reason);
    if (callerSignal?.aborted) forwardAbort();
    else callerSignal?.addEventListener('abort', forwardAbort, { once: true });
    return new Promise<Response>((resolve, reject) => {
      const timer = setTimeout(() => {
        reject(new RequestTimeout(allowedMs));
        controller.abort();
      }, allowedMs);
      const settle = () => {
        clearTimeout(timer);
        callerSignal?.removeEventListener('abort', forwardAbort);
      };
      send(input, { ...init, signal: controller.signal }).then(
        (response) => {
          settle();
          resolve(response);
        },
        (error: unknown) => {
          settle();
          reject(error);
        },
      );
    });
  };
}
