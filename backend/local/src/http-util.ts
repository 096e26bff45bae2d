// Small helpers shared by the HTTP services: CORS, JSON answers, bounded body reading.
import type { IncomingMessage, ServerResponse } from 'node:http';
import type { Socket } from 'node:net';

export class HttpError extends Error {
  constructor(
    readonly status: number,
    readonly body: Record<string, unknown>,
  ) {
    super(String(body.message ?? body.msg ?? status));
  }
}

export const CORS_HEADERS: Record<string, string> = {
  'access-control-allow-origin': '*',
  'access-control-allow-methods': 'GET, HEAD, POST, PUT, PATCH, DELETE, OPTIONS',
  'access-control-allow-headers':
    'authorization, apikey, content-type, prefer, accept, accept-profile, content-profile, ' +
    'range, x-client-info, x-upsert, x-supabase-api-version, cache-control, x-metadata',
  'access-control-expose-headers': 'content-range, content-length, x-supabase-api-version, etag',
  'access-control-max-age': '600',
};

export function sendJson(
  res: ServerResponse,
  status: number,
  body: unknown,
  headers: Record<string, string> = {},
): void {
  const text = typeof body === 'string' ? body : JSON.stringify(body);
  res.writeHead(status, {
    ...CORS_HEADERS,
    'content-type': 'application/json; charset=utf-8',
    'content-length': String(Buffer.byteLength(text)),
    ...headers,
  });
  res.end(text);
}

/** How long a connection whose request body went unread still takes in what the client sends. */
const LINGER_MS = 5000;

/**
 * Answers a request whose body was not read to its end (refused as too large, too slow, …)
 * and closes its connection gently: the answer goes out and the sending side is shut, while
 * what the client still sends is read and dropped for a while. Closing at once with data
 * unread would reset the connection, and a client still busy sending its body would lose
 * the answer with it.
 */
export function sendJsonAndClose(
  req: IncomingMessage,
  res: ServerResponse,
  status: number,
  body: unknown,
): void {
  const socket = res.socket as Socket | null; // the connection the answer goes out on
  if (socket && !socket.destroyed) {
    // Node closes a connection whose last answer is out; here only its sending side is shut.
    socket.destroySoon = () => void socket.end();
  }
  sendJson(res, status, body, { connection: 'close' });
  if (!socket) return;
  res.on('finish', () => {
    req.resume();
    socket.resume();
    const timer = setTimeout(() => socket.destroy(), LINGER_MS);
    socket.once('close', () => clearTimeout(timer));
  });
}

export function sendEmpty(
  res: ServerResponse,
  status: number,
  headers: Record<string, string> = {},
) {
  res.writeHead(status, { ...CORS_HEADERS, ...headers });
  res.end();
}

/** How long a request body may take to arrive. */
export interface BodyDeadline {
  /** The whole body must have arrived this long after the request started. */
  totalMs: number;
}

function timedOut(): HttpError {
  return new HttpError(408, {
    code: 'PGRST000',
    message: 'the request body did not arrive in time',
    details: null,
    hint: null,
  });
}

/** Reads a request body, refusing (413) one larger than `limit` bytes and (408) a slow one. */
export async function readBody(
  req: IncomingMessage,
  limit: number,
  deadline?: BodyDeadline,
): Promise<Buffer> {
  const declared = Number(req.headers['content-length'] ?? 0);
  if (declared > limit) throw tooLarge(limit);
  const chunks: Buffer[] = [];
  let size = 0;
  let timer: NodeJS.Timeout | undefined;
  const late = new Promise<never>((_, reject) => {
    if (deadline) timer = setTimeout(() => reject(timedOut()), deadline.totalMs);
  });
  late.catch(() => {});
  try {
    const reading = (async () => {
      for await (const chunk of req as AsyncIterable<Buffer>) {
        size += chunk.length;
        if (size > limit) throw tooLarge(limit);
        chunks.push(chunk);
      }
    })();
    // After a timeout the request is torn down and the read fails; nobody waits for it then.
    reading.catch(() => {});
    await Promise.race([reading, late]);
  } finally {
    clearTimeout(timer);
  }
  return Buffer.concat(chunks);
}

function tooLarge(limit: number): HttpError {
  return new HttpError(413, {
    code: 'PGRST413',
    message: `the request body is larger than ${limit} bytes`,
    details: null,
    hint: null,
  });
}

/** Deeper JSON is refused: nothing the system stores nests this far, and serialising it would overflow the stack. */
export const MAX_JSON_DEPTH = 100;

function tooDeep(value: unknown): boolean {
  const stack: [unknown, number][] = [[value, 1]];
  while (stack.length > 0) {
    const [v, depth] = stack.pop()!;
    if (typeof v !== 'object' || v === null) continue;
    if (depth > MAX_JSON_DEPTH) return true;
    for (const child of Array.isArray(v) ? v : Object.values(v)) stack.push([child, depth + 1]);
  }
  return false;
}

export async function readJson(
  req: IncomingMessage,
  limit: number,
  deadline?: BodyDeadline,
): Promise<unknown> {
  const body = await readBody(req, limit, deadline);
  if (body.length === 0) return undefined;
  let value: unknown;
  try {
    value = JSON.parse(body.toString('utf8'));
  } catch {
    throw new HttpError(400, {
      code: 'PGRST102',
      message: 'the request body is not valid JSON',
      details: null,
      hint: null,
    });
  }
  if (tooDeep(value)) {
    throw new HttpError(400, {
      code: 'PGRST102',
      message: `the request body nests deeper than ${MAX_JSON_DEPTH} levels`,
      details: null,
      hint: null,
    });
  }
  return value;
}

/** Decodes one percent-encoded part of a path; malformed escapes are the client's error. */
export function decodePathPart(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    throw new HttpError(400, {
      code: 'PGRST100',
      message: 'the path holds a malformed percent-encoding',
      details: null,
      hint: null,
    });
  }
}

export function bearerToken(req: IncomingMessage): string | undefined {
  const header = req.headers.authorization;
  if (!header) return undefined;
  const match = /^bearer\s+(.+)$/i.exec(header.trim());
  return match?.[1]?.trim();
}

export function headerValue(req: IncomingMessage, name: string): string | undefined {
  const v = req.headers[name];
  return Array.isArray(v) ? v[0] : v;
}
