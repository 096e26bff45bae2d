// Bounds that keep one abusive client from costing everyone else: throttled sign-ins
// and invitation checks, bounded password hashing, idle and silent sockets closed,
// channels per socket capped, slow request bodies cut off.
import http from 'node:http';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import WebSocket from 'ws';
import { startTestBackend, type TestBackend } from './helpers.ts';

let t: TestBackend;
beforeAll(async () => {
  t = await startTestBackend({
    rateLimits: {
      signInPerAddress: { burst: 8, perHour: 1 },
      failedSignInPerAccountAddress: { burst: 3, perHour: 1 },
      refusalPauseMs: 50,
      invitationChecksPerAddress: { burst: 3, perHour: 1 },
      concurrentHashes: 1,
      hashQueue: 2,
    },
    realtime: { heartbeatTimeoutMs: 600, pingIntervalMs: 300, maxChannelsPerSocket: 2 },
    bodyTimeoutMs: 600,
    minUploadBytesPerSecond: 1000,
    uploadGraceMs: 300,
  });
});
afterAll(async () => t?.stop());

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

async function signIn(email: string, password: string) {
  const res = await fetch(`${t.backend.url}/auth/v1/token?grant_type=password`, {
    method: 'POST',
    headers: { apikey: t.backend.anonKey, 'content-type': 'application/json' },
    body: JSON.stringify({ email, password }),
  });
  return { status: res.status, body: (await res.json()) as { msg?: string; error_code?: string } };
}

describe('throttling', () => {
  // One test: the per-address budget is shared by everything below, in this order.
  it('failed sign-ins per e-mail and address, sign-ins per address and invitation checks answer 429', async () => {
    const email = t.seeded.admin.email;
    for (let i = 0; i < 3; i++) expect((await signIn(email, 'wrong password')).status).toBe(400);
    // the account is shielded from this address now, even from its right password, with the
    // auth service's text
    expect(await signIn(email, 'correct horse battery')).toEqual({
      status: 429,
      body: expect.objectContaining({
        error_code: 'over_request_rate_limit',
        msg: 'Request rate limit reached',
      }),
    });
    // other accounts are still tried, until this address has used its budget (8)
    const statuses: number[] = [];
    for (let i = 0; i < 5; i++)
      statuses.push((await signIn(`nobody-${i % 2}@example.test`, 'x')).status);
    expect(statuses).toEqual([400, 400, 400, 400, 429]);

    const checks: number[] = [];
    for (let i = 0; i < 4; i++)
      checks.push((await t.anon().rpc('invitation_valid', { p_code: 'ABCDEFGHJK' })).status);
    expect(checks).toEqual([200, 200, 200, 429]);
  });
});

describe('password hashing', () => {
  it('runs one at a time with two waiting; a flood beyond that is refused at once', async () => {
    const other = await startTestBackend({
      rateLimits: {
        failedSignInPerAccountAddress: { burst: 1000, perHour: 1 },
        failedSignInPerAccount: { burst: 1000, perHour: 1 },
        concurrentHashes: 1,
        hashQueue: 2,
      },
    });
    try {
      const attempt = () =>
        fetch(`${other.backend.url}/auth/v1/token?grant_type=password`, {
          method: 'POST',
          headers: { apikey: other.backend.anonKey, 'content-type': 'application/json' },
          body: JSON.stringify({ email: other.seeded.admin.email, password: 'wrong password' }),
        }).then((r) => r.status);
      const statuses = await Promise.all(Array.from({ length: 20 }, attempt));
      const counts = {
        refused: statuses.filter((s) => s === 429).length,
        checked: statuses.filter((s) => s === 400).length,
      };
      expect(counts.refused + counts.checked).toBe(20);
      expect(counts.checked).toBeGreaterThanOrEqual(3);
      expect(counts.refused).toBeGreaterThan(0);
    } finally {
      await other.stop();
    }
  });
});

describe('websockets', () => {
  const socketUrl = () =>
    `${t.backend.url.replace('http', 'ws')}/realtime/v1/websocket?apikey=${t.backend.anonKey}&vsn=2.0.0`;
  const open = (options: WebSocket.ClientOptions = {}) =>
    new Promise<WebSocket>((resolve, reject) => {
      const ws = new WebSocket(socketUrl(), options);
      ws.once('open', () => resolve(ws));
      ws.once('error', reject);
    });
  const closed = (ws: WebSocket) =>
    new Promise<number>((resolve) => ws.once('close', (code) => resolve(code)));
  const heartbeats = (ws: WebSocket) => {
    let ref = 0;
    const timer = setInterval(
      () => ws.send(JSON.stringify([null, String(++ref), 'phoenix', 'heartbeat', {}])),
      150,
    );
    ws.once('close', () => clearInterval(timer));
    return timer;
  };

  it('a socket without heartbeats is closed; one that does not answer pings is dropped; a live one stays', async () => {
    const silent = await open();
    const deaf = await open({ autoPong: false });
    const live = await open();
    heartbeats(deaf);
    const timer = heartbeats(live);
    const [silentCode, deafCode] = await Promise.all([closed(silent), closed(deaf)]);
    expect(silentCode).toBe(1000);
    expect(deafCode).toBe(1006);
    expect(live.readyState).toBe(WebSocket.OPEN);
    clearInterval(timer);
    live.terminate();
  });

  it('a socket may join a limited number of channels', async () => {
    const ws = await open();
    heartbeats(ws);
    const replies: unknown[] = [];
    ws.on('message', (data) => {
      const [, ref, , event, payload] = JSON.parse(data.toString()) as [
        string,
        string,
        string,
        string,
        { status: string; response: unknown },
      ];
      if (event === 'phx_reply' && ref !== null && Number(ref) >= 100)
        replies.push([ref, payload.status, payload.response]);
    });
    for (const n of [1, 2, 3]) {
      ws.send(
        JSON.stringify([
          String(n),
          String(100 + n),
          `realtime:room-${n}`,
          'phx_join',
          { config: {} },
        ]),
      );
    }
    const end = Date.now() + 5000;
    while (replies.length < 3 && Date.now() < end) await sleep(20);
    expect(replies).toEqual([
      ['101', 'ok', { postgres_changes: [] }],
      ['102', 'ok', { postgres_changes: [] }],
      ['103', 'error', { reason: 'Too many channels' }],
    ]);
    ws.terminate();
  });
});

describe('slow request bodies', () => {
  /** Sends `total` bytes one every `everyMs`; resolves with the status, or 0 when the connection closes first. */
  function trickle(route: string, headers: Record<string, string>, total: number, everyMs: number) {
    return new Promise<number>((resolve) => {
      const u = new URL(route, t.backend.url);
      const req = http.request(
        u,
        { method: 'POST', headers: { ...headers, 'content-length': String(total) } },
        (res) => {
          res.resume();
          resolve(res.statusCode ?? 0);
        },
      );
      req.on('error', () => resolve(0));
      let sent = 0;
      const timer = setInterval(() => {
        if (sent >= total || req.destroyed) return clearInterval(timer);
        req.write('x');
        sent++;
      }, everyMs);
      req.on('close', () => clearInterval(timer));
    });
  }

  it('a JSON body that trickles in is answered 408, and so is a trickling upload', async () => {
    const headers = {
      apikey: t.backend.anonKey,
      authorization: `Bearer ${t.backend.serviceRoleKey}`,
    };
    const started = Date.now();
    const json = await trickle(
      '/rest/v1/jobs',
      { ...headers, 'content-type': 'application/json' },
      200,
      100,
    );
    const upload = await trickle(
      '/storage/v1/object/job-artifacts/x/input/slow.bin',
      { ...headers, 'content-type': 'application/octet-stream' },
      100_000,
      100,
    );
    expect([json, upload]).toEqual([408, 408]);
    expect(Date.now() - started).toBeLessThan(15_000);
  });
});
