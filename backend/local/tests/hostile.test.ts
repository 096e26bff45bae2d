// Outside input that must stay data: filter values, names, bodies, object keys.
import { execFile } from 'node:child_process';
import { readFileSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { SignJWT } from 'jose';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startTestBackend, type TestBackend } from './helpers.ts';

const HEADERS_TIMEOUT_MS = 1000;

let t: TestBackend;
beforeAll(async () => {
  t = await startTestBackend({
    maxBodyBytes: 64 * 1024,
    maxUploadBytes: 256 * 1024,
    headersTimeoutMs: HEADERS_TIMEOUT_MS,
  });
});
afterAll(async () => t?.stop());

describe('hostile input', () => {
  it('quotes, semicolons and comment markers in filter values are data', async () => {
    const { client } = await t.user('mallory');
    const title = `x'); drop table public.jobs; -- "q" /* c */`;
    const job = await client.from('jobs').insert({ title }).select().single();
    expect(job.error).toBeNull();
    for (const q of [
      client.from('jobs').select('id,title').eq('title', title),
      client.from('jobs').select('id,title').like('title', `x'); drop%`),
    ]) {
      const r = await q;
      expect(r.error).toBeNull();
      expect(r.data).toEqual([{ id: job.data!.id, title }]);
    }
    expect((await client.from('jobs').select('id').eq('title', "' or 1=1 --")).data).toEqual([]);
    // postgrest-js quotes list values but does not escape double quotes inside them
    const plain = `y'); delete from jobs; --`;
    const second = (await client.from('jobs').insert({ title: plain }).select().single()).data!;
    const listed = await client.from('jobs').select('id').in('title', [plain, 'a,b', '(x)']);
    expect(listed.data).toEqual([{ id: second.id }]);
  });

  it('unknown tables, columns, operators and malformed filters are 400/404 JSON errors', async () => {
    const base = `${t.backend.url}/rest/v1`;
    const headers = {
      apikey: t.backend.anonKey,
      authorization: `Bearer ${t.backend.serviceRoleKey}`,
    };
    const cases: [string, number, string][] = [
      ['jobs?select=id;drop', 400, 'PGRST100'],
      ['jobs?select=id,"title"', 400, 'PGRST100'],
      ['jobs?title=zz.1', 400, 'PGRST100'],
      ['jobs?title=eq', 400, 'PGRST100'],
      ['jobs?id=in.(a,"b', 400, 'PGRST100'],
      ['jobs?or=(id.eq.1)', 400, 'PGRST100'],
      ['jobs?order=title.sideways', 400, 'PGRST100'],
      ['jobs?limit=1;select', 400, 'PGRST100'],
      ['jobs?nope=eq.1', 400, 'PGRST204'],
      ['jobs?select=owner:auth.users(*)', 400, 'PGRST100'],
      ['pg_catalog.pg_authid', 404, 'PGRST205'],
      ['nope', 404, 'PGRST205'],
      ['jobs?id=eq.not-a-uuid', 400, '22P02'],
      ['rpc/pg_sleep', 404, 'PGRST202'],
    ];
    for (const [path, status, code] of cases) {
      const res = await fetch(`${base}/${path}`, { headers });
      const body = (await res.json()) as { code: string; message: string };
      expect([path, res.status, body.code], path).toEqual([path, status, code]);
      expect(typeof body.message).toBe('string');
    }
    const otherSchema = await fetch(`${base}/users`, {
      headers: { ...headers, 'accept-profile': 'auth' },
    });
    expect(otherSchema.status).toBe(406);
  });

  it('requests without a valid key or token are refused', async () => {
    const base = `${t.backend.url}/rest/v1/builtin_agents`;
    expect((await fetch(base)).status).toBe(401);
    expect(
      (await fetch(base, { headers: { apikey: 'sb_publishable_wrong_wrong_wrong_wrong_wrong_1' } }))
        .status,
    ).toBe(401);
    const forged = 'eyJhbGciOiJIUzI1NiJ9.eyJyb2xlIjoic2VydmljZV9yb2xlIn0.bad-signature';
    expect(
      (
        await fetch(base, {
          headers: { apikey: t.backend.anonKey, authorization: `Bearer ${forged}` },
        })
      ).status,
    ).toBe(401);
    // as at the hosted gateway, a token alone is not enough: the apikey must come too
    const noKey = await fetch(base, {
      headers: { authorization: `Bearer ${t.backend.serviceRoleKey}` },
    });
    expect([noKey.status, ((await noKey.json()) as { message: string }).message]).toEqual([
      401,
      'No API key found in request',
    ]);
    // a correctly signed token without an expiry never expires: refused
    const secret = new TextEncoder().encode(
      readFileSync(path.join(t.backend.dataDir, 'jwt-secret'), 'utf8').trim(),
    );
    const endless = await new SignJWT({ role: 'service_role' })
      .setProtectedHeader({ alg: 'HS256' })
      .sign(secret);
    const expiring = await new SignJWT({ role: 'service_role' })
      .setProtectedHeader({ alg: 'HS256' })
      .setExpirationTime('1h')
      .sign(secret);
    const withToken = (token: string) =>
      fetch(base, { headers: { apikey: t.backend.anonKey, authorization: `Bearer ${token}` } });
    expect((await withToken(endless)).status).toBe(401);
    expect((await withToken(expiring)).status).toBe(200);
  });

  it('deeply nested JSON and malformed percent-escapes are the client’s error (400), not the server’s', async () => {
    const { client } = await t.user('deep');
    const token = (await client.auth.getSession()).data.session!.access_token;
    const headers = {
      apikey: t.backend.anonKey,
      authorization: `Bearer ${token}`,
      'content-type': 'application/json',
    };
    const deep = '['.repeat(5000) + ']'.repeat(5000);
    const cases: [string, string, string | undefined][] = [
      ['POST', '/rest/v1/jobs', `{"title":"deep","options":{"x":${deep}}}`],
      ['POST', '/rest/v1/rpc/invitation_valid', `{"p_code":${deep}}`],
      ['POST', '/auth/v1/token?grant_type=password', `{"email":${deep}}`],
      ['GET', '/rest/v1/jo%E0%A4%A', undefined],
      ['POST', '/rest/v1/rpc/%E0%A4%A', '{}'],
      ['GET', '/storage/v1/object/job-artifacts/%E0%A4%A/x', undefined],
    ];
    for (const [method, route, body] of cases) {
      const res = await fetch(`${t.backend.url}${route}`, { method, headers, body });
      expect([route, res.status], route).toEqual([route, 400]);
    }
    expect((await fetch(`${t.backend.url}/health`)).status).toBe(200);
  });

  it('oversized bodies are refused and the server keeps serving', async () => {
    const { client } = await t.user('big');
    const huge = await client.from('jobs').insert({ title: 'x'.repeat(200 * 1024) });
    expect(huge.status).toBe(413);
    const upload = await client.storage
      .from('job-artifacts')
      .upload('x/input/big.bin', new Blob([new Uint8Array(300 * 1024)]));
    expect(upload.error).not.toBeNull();
    const res = await fetch(`${t.backend.url}/health`);
    expect(res.status).toBe(200);
    expect((await client.from('jobs').insert({ title: 'still fine' })).error).toBeNull();
  });

  it('object keys with dot segments or control characters are refused', async () => {
    const { client } = await t.user('paths');
    const job = (await client.from('jobs').insert({ title: 'files' }).select().single()).data!;
    for (const key of [`${job.id}/../escape.txt`, `${job.id}/a\u0001.txt`]) {
      const r = await client.storage.from('job-artifacts').upload(key, new Blob(['x']));
      expect(r.error, key).not.toBeNull();
    }
    // dot segments hidden in an encoded slash (fetch itself resolves plain ones)
    const token = (await client.auth.getSession()).data.session!.access_token;
    const sneaky = await fetch(
      `${t.backend.url}/storage/v1/object/job-artifacts/${job.id}%2F..%2F..%2Fx.txt`,
      {
        method: 'POST',
        headers: {
          apikey: t.backend.anonKey,
          authorization: `Bearer ${token}`,
          'content-type': 'text/plain',
        },
        body: 'x',
      },
    );
    expect(sneaky.status).toBe(400);
    const ok = await client.storage
      .from('job-artifacts')
      .upload(`${job.id}/input/报告.pdf`, new Blob(['%PDF']), {
        contentType: 'application/pdf',
      });
    expect(ok.error).toBeNull();
    const again = await client.storage
      .from('job-artifacts')
      .upload(`${job.id}/input/报告.pdf`, new Blob(['x']));
    expect(again.error?.message).toBe('The resource already exists');
    const replaced = await client.storage
      .from('job-artifacts')
      .upload(`${job.id}/input/报告.pdf`, new Blob(['new']), { upsert: true });
    expect(replaced.error).toBeNull();
    const data = await client.storage.from('job-artifacts').download(`${job.id}/input/报告.pdf`);
    expect(await data.data!.text()).toBe('new');
  });
});

describe('misbehaving connections and names that are not for calling', () => {
  /** Sends a request's head one byte every 100 ms; resolves with when the server hung up. */
  function slowHeaders() {
    const { port } = new URL(t.backend.url);
    const head = 'GET /health HTTP/1.1\r\nHost: localhost\r\nX-Slow: ' + 'x'.repeat(1000);
    const started = Date.now();
    return new Promise<{ closedAfterMs: number }>((resolve) => {
      const socket = net.connect(Number(port), '127.0.0.1');
      let sent = 0;
      const timer = setInterval(() => socket.write(head[sent++ % head.length]!), 100);
      const done = () => {
        clearInterval(timer);
        socket.destroy();
        resolve({ closedAfterMs: Date.now() - started });
      };
      socket.on('close', done);
      socket.on('error', done);
      socket.resume();
      // far past the header timeout: still open is the failure
      setTimeout(done, HEADERS_TIMEOUT_MS + 4000);
    });
  }

  function rpc(method: string, name: string) {
    return fetch(`${t.backend.url}/rest/v1/rpc/${name}`, {
      method,
      headers: {
        apikey: t.backend.anonKey,
        authorization: `Bearer ${t.backend.serviceRoleKey}`,
        'content-type': 'application/json',
      },
      body: method === 'POST' ? '{}' : undefined,
    }).then(async (res) => ({ status: res.status, body: await res.json() }));
  }

  /** What a client in a process of its own saw when it sent a JSON body of `bytes` bytes. */
  function largeBody(bytes: number) {
    const script = path.join(
      path.dirname(fileURLToPath(import.meta.url)),
      'fixtures',
      'post-large-body.mjs',
    );
    const args = [script, `${t.backend.url}/rest/v1/jobs`, t.backend.anonKey];
    return new Promise<unknown>((resolve, reject) => {
      execFile(
        process.execPath,
        [...args, t.backend.serviceRoleKey, String(bytes)],
        (err, stdout) => (err ? reject(err) : resolve(JSON.parse(stdout))),
      );
    });
  }

  it('slow headers are cut off at the header timeout; handle_new_user is not callable; a huge body gets a readable 413', async () => {
    const cases: [string, () => Promise<unknown>, unknown][] = [
      [
        'a request head that trickles in',
        slowHeaders,
        {
          closedAfterMs: expect.toSatisfy(
            (ms: number) => ms >= HEADERS_TIMEOUT_MS - 100 && ms < HEADERS_TIMEOUT_MS + 1500,
          ),
        },
      ],
      [
        'POST rpc/handle_new_user',
        () => rpc('POST', 'handle_new_user'),
        { status: 404, body: expect.objectContaining({ code: 'PGRST202' }) },
      ],
      [
        'GET rpc/handle_new_user',
        () => rpc('GET', 'handle_new_user'),
        { status: 404, body: expect.objectContaining({ code: 'PGRST202' }) },
      ],
      // a reset lost the answer in most tries before, so three of them
      ...[1, 2, 3].map((n): [string, () => Promise<unknown>, unknown] => [
        `a 100 MB JSON body sent with its length (${n})`,
        () => largeBody(100 * 1024 * 1024),
        {
          status: 413,
          body: expect.objectContaining({
            message: 'the request body is larger than 65536 bytes',
          }),
        },
      ]),
    ];
    const seen: unknown[] = [];
    for (const [name, probe] of cases) seen.push({ name, seen: await probe() });
    expect(seen).toEqual(cases.map(([name, , expected]) => ({ name, seen: expected })));
    expect((await fetch(`${t.backend.url}/health`)).status).toBe(200);
  });
});
