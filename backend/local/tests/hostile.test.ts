// Outside input that must stay data: filter values, names, bodies, object keys.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { SignJWT } from 'jose';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startTestBackend, type TestBackend } from './helpers.ts';

let t: TestBackend;
beforeAll(async () => {
  t = await startTestBackend({ maxBodyBytes: 64 * 1024, maxUploadBytes: 256 * 1024 });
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
