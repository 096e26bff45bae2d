// Requests from chosen loopback addresses: all of 127.0.0.0/8 reaches a server listening on
// 127.0.0.1, so one test process can act as many clients that the backend tells apart by
// address.
import http from 'node:http';
import { performance } from 'node:perf_hooks';

export interface Answer {
  status: number;
  body: Record<string, unknown>;
  /** From sending the request to the end of its answer. */
  ms: number;
  /** When it was sent and answered (`Date.now()`, comparable with other processes' clocks). */
  sentAt: number;
  answeredAt: number;
}

/** One JSON request on a fresh connection from `from`. */
export function requestFrom(
  from: string,
  url: string,
  options: { method?: string; headers?: Record<string, string>; body?: unknown } = {},
): Promise<Answer> {
  const text = options.body === undefined ? undefined : JSON.stringify(options.body);
  const started = performance.now();
  const sentAt = Date.now();
  return new Promise((resolve, reject) => {
    const req = http.request(
      url,
      {
        method: options.method ?? 'GET',
        localAddress: from,
        agent: false,
        headers: {
          ...options.headers,
          ...(text === undefined
            ? {}
            : { 'content-type': 'application/json', 'content-length': Buffer.byteLength(text) }),
        },
      },
      (res) => {
        const chunks: Buffer[] = [];
        res.on('data', (c: Buffer) => chunks.push(c));
        res.on('end', () => {
          const raw = Buffer.concat(chunks).toString('utf8');
          resolve({
            status: res.statusCode ?? 0,
            body: raw ? (JSON.parse(raw) as Record<string, unknown>) : {},
            ms: performance.now() - started,
            sentAt,
            answeredAt: Date.now(),
          });
        });
        res.on('error', reject);
      },
    );
    req.on('error', reject);
    req.end(text);
  });
}

/** `127.0.<group>.<n>`: each test takes a group of its own, so no two share an address. */
export function loopback(group: number, n: number): string {
  return `127.0.${group}.${n}`;
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid]! : (sorted[mid - 1]! + sorted[mid]!) / 2;
}
