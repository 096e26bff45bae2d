// The backend client's transport: a request that has had no answer within a few seconds fails,
// so that a view waiting on a hung server says so instead of spinning on.
//
// Only the wait for the answer's start is limited. Reading a large download and sending a file
// take as long as the file needs, so requests that carry a file are never limited.

/** How long a request may wait for the server to start answering. */
export const ANSWER_TIMEOUT_MS = 8_000;

export class RequestTimeout extends Error {
  constructor(readonly limitMs: number) {
    super(`the server did not answer within ${Math.round(limitMs / 1000)} s`);
    // The name every layer (and the page's error texts) knows a timeout by.
    this.name = 'TimeoutError';
  }
}

/** Whether a request sends a file (a binary or form body) rather than a short JSON text. */
function carriesFile(body: BodyInit | null | undefined): boolean {
  if (body === null || body === undefined || typeof body === 'string') return false;
  return !(body instanceof URLSearchParams);
}

export function timedFetch(limitMs: number = ANSWER_TIMEOUT_MS): typeof fetch {
  return (input, init) => {
    if (carriesFile(init?.body)) return globalThis.fetch(input, init);
    const controller = new AbortController();
    const callerSignal = init?.signal;
    const forwardAbort = () => controller.abort(callerSignal?.reason);
    if (callerSignal?.aborted) forwardAbort();
    else callerSignal?.addEventListener('abort', forwardAbort, { once: true });
    return new Promise<Response>((resolve, reject) => {
      const timer = setTimeout(() => {
        reject(new RequestTimeout(limitMs));
        controller.abort();
      }, limitMs);
      const settle = () => {
        clearTimeout(timer);
        callerSignal?.removeEventListener('abort', forwardAbort);
      };
      globalThis.fetch(input, { ...init, signal: controller.signal }).then(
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
