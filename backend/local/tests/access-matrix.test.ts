// Every actor against every table and verb, each procedure and each bucket: what the
// schema's grants and row-level security allow and refuse.
import type { SupabaseClient } from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { invitationCode } from '../src/seed.ts';
import { startTestBackend, type TestBackend } from './helpers.ts';

type Actor = 'anon' | 'userA' | 'userB' | 'admin' | 'worker';
const ACTORS: Actor[] = ['anon', 'userA', 'userB', 'admin', 'worker'];

let t: TestBackend;
const clients = {} as Record<Actor, SupabaseClient>;
let userA = '';
const workerId = 'w-matrix';

beforeAll(async () => {
  t = await startTestBackend();
  const a = await t.user('alice');
  const b = await t.user('bob');
  const admin = await t.admin();
  const worker = await t.worker(workerId);
  userA = a.id;
  Object.assign(clients, {
    anon: t.anon(),
    userA: a.client,
    userB: b.client,
    admin: admin.client,
    worker: worker.client,
  });
});
afterAll(async () => t?.stop());

let seq = 0;
async function serviceInsert(table: string, row: Record<string, unknown>) {
  const { data, error } = await t.service.from(table).insert(row).select().single();
  if (error) throw error;
  return data as Record<string, unknown>;
}
const draftJob = () => serviceInsert('jobs', { owner_id: userA, title: `draft ${++seq}` });
const claimedJob = () =>
  serviceInsert('jobs', {
    owner_id: userA,
    title: `claimed ${++seq}`,
    status: 'claimed',
    worker_id: workerId,
  });

interface Fixture {
  key: string;
  /** A fresh row of the table, owned by user A or bound to the worker where that applies. */
  make(): Promise<unknown>;
  insertRow(actor: Actor): Promise<Record<string, unknown>>;
  patch: Record<string, unknown>;
}

const fixtures: Record<string, Fixture> = {
  profiles: {
    key: 'id',
    make: async () => userA,
    insertRow: async () => ({ id: userA, display_name: 'x' }),
    patch: { display_name: 'renamed' },
  },
  jobs: {
    key: 'id',
    make: async () => (await claimedJob()).id,
    insertRow: async () => ({ title: 'new job' }),
    patch: { title: 'renamed' },
  },
  job_events: {
    key: 'id',
    make: async () =>
      (await serviceInsert('job_events', { job_id: (await claimedJob()).id, kind: 'log' })).id,
    insertRow: async () => ({ job_id: (await claimedJob()).id, kind: 'log', message: 'hi' }),
    patch: { message: 'changed' },
  },
  job_artifacts: {
    key: 'id',
    make: async () => {
      const job = await claimedJob();
      return (
        await serviceInsert('job_artifacts', {
          job_id: job.id,
          kind: 'input',
          name: 'a.dxf',
          storage_path: `${job.id}/input/a.dxf`,
        })
      ).id;
    },
    insertRow: async (actor) => {
      if (actor === 'worker') {
        const job = await claimedJob();
        return {
          job_id: job.id,
          kind: 'output',
          name: 'r.md',
          storage_path: `${job.id}/output/r.md`,
        };
      }
      const job = await draftJob();
      return {
        job_id: job.id,
        kind: 'input',
        name: 'a.dxf',
        storage_path: `${job.id}/input/a.dxf`,
      };
    },
    patch: { name: 'changed' },
  },
  workers: {
    key: 'id',
    make: async () => workerId,
    insertRow: async (actor) => {
      if (actor === 'worker') {
        await t.service.from('workers').delete().eq('id', workerId);
        return { id: workerId, name: 'again' };
      }
      return { id: `other-${++seq}`, name: 'intruder' };
    },
    patch: { status: 'busy' },
  },
  worker_accounts: {
    key: 'engine',
    make: async () =>
      (await serviceInsert('worker_accounts', { worker_id: workerId, engine: `e${++seq}` })).engine,
    insertRow: async () => ({
      worker_id: workerId,
      engine: `e${++seq}`,
      email: 'ops@example.test',
    }),
    patch: { organization: 'Org' },
  },
  builtin_agents: {
    key: 'id',
    make: async () =>
      (await serviceInsert('builtin_agents', { id: `agent-${++seq}`, name: { en: 'A' } })).id,
    insertRow: async () => ({ id: `agent-${++seq}`, name: { en: 'B' } }),
    patch: { enabled: false },
  },
  invitations: {
    key: 'code',
    make: async () => (await serviceInsert('invitations', { code: invitationCode() })).code,
    insertRow: async () => ({ code: invitationCode(), max_uses: 1 }),
    patch: { revoked_at: new Date().toISOString() },
  },
};

// Allowed cells; everything not listed is refused.
const allowed: Record<string, Record<'select' | 'insert' | 'update' | 'delete', Actor[]>> = {
  profiles: { select: ['userA'], insert: [], update: ['userA'], delete: [] },
  jobs: {
    select: ['userA', 'worker'],
    insert: ['userA', 'userB', 'admin', 'worker'],
    update: [],
    delete: ['userA'],
  },
  job_events: { select: ['userA', 'worker'], insert: ['worker'], update: [], delete: [] },
  job_artifacts: {
    select: ['userA', 'worker'],
    insert: ['userA', 'worker'],
    update: [],
    delete: [],
  },
  workers: {
    select: ['userA', 'userB', 'admin', 'worker'],
    insert: ['worker'],
    update: ['worker'],
    delete: [],
  },
  worker_accounts: { select: ['admin'], insert: ['admin'], update: ['admin'], delete: ['admin'] },
  builtin_agents: {
    select: ['userA', 'userB', 'admin', 'worker'],
    insert: [],
    update: [],
    delete: [],
  },
  invitations: { select: ['admin'], insert: ['admin'], update: ['admin'], delete: ['admin'] },
};

async function attempt(table: string, verb: string, actor: Actor): Promise<boolean> {
  const f = fixtures[table]!;
  const c = clients[actor].from(table);
  if (verb === 'insert') {
    const r = await c.insert(await f.insertRow(actor));
    return !r.error;
  }
  const key = await f.make();
  if (verb === 'select') {
    const r = await c.select('*').eq(f.key, key);
    return !r.error && (r.data?.length ?? 0) === 1;
  }
  // A refused update or delete either fails or touches no row; check the row itself.
  const r =
    verb === 'update' ? await c.update(f.patch).eq(f.key, key) : await c.delete().eq(f.key, key);
  const after = await t.service.from(table).select('*').eq(f.key, key);
  const row = after.data?.[0] as Record<string, unknown> | undefined;
  if (verb === 'delete') return !r.error && !row;
  return (
    !r.error &&
    !!row &&
    Object.entries(f.patch).every(([k, v]) => (k === 'revoked_at' ? row[k] !== null : row[k] === v))
  );
}

describe('table access', () => {
  for (const table of Object.keys(fixtures)) {
    for (const verb of ['select', 'insert', 'update', 'delete'] as const) {
      it(`${table} ${verb}`, async () => {
        const outcome: Record<string, boolean> = {};
        for (const actor of ACTORS) {
          outcome[actor] = await attempt(table, verb, actor);
          // restore rows that an allowed cell changed for the next actor
          if (table === 'profiles')
            await t.service.from('profiles').update({ display_name: 'alice' }).eq('id', userA);
          if (table === 'workers') {
            await t.service
              .from('workers')
              .upsert({ id: workerId, name: workerId, status: 'idle' });
          }
        }
        const expected = Object.fromEntries(
          ACTORS.map((a) => [a, allowed[table]![verb].includes(a)]),
        );
        expect(outcome).toEqual(expected);
      });
    }
  }

  it('a worker cannot register a row under another worker id', async () => {
    const r = await clients.worker.from('workers').upsert({ id: 'someone-else', name: 'x' });
    expect(r.error?.code).toBe('42501');
  });

  it('owners cannot write status, owner or worker fields directly', async () => {
    const job = await draftJob();
    for (const patch of [{ status: 'succeeded' }, { worker_id: workerId }, { owner_id: userA }]) {
      const r = await clients.userA
        .from('jobs')
        .update(patch)
        .eq('id', job.id as string);
      expect(r.error?.code).toBe('42501');
    }
  });
});

describe('procedures', () => {
  const call = (actor: Actor, fn: string, args: Record<string, unknown>) =>
    clients[actor].rpc(fn, args);

  it('invitation_valid answers every caller with true or false only', async () => {
    const code = await t.newCode();
    for (const actor of ACTORS) {
      expect((await call(actor, 'invitation_valid', { p_code: code })).data).toBe(true);
      expect((await call(actor, 'invitation_valid', { p_code: 'ZZZZZZZZZZ' })).data).toBe(false);
    }
  });

  it.each(['submit_job', 'cancel_job'])('%s works only for the owner', async (fn) => {
    const outcome: Record<string, boolean> = {};
    for (const actor of ACTORS) {
      const job =
        fn === 'submit_job'
          ? await draftJob()
          : await serviceInsert('jobs', {
              owner_id: userA,
              title: 'queued',
              status: 'queued',
            });
      const r = await call(actor, fn, { p_job_id: job.id });
      outcome[actor] = !r.error;
    }
    expect(outcome).toEqual({
      anon: false,
      userA: true,
      userB: false,
      admin: false,
      worker: false,
    });
  });

  it("the storage policies' helpers cannot be called through the API", async () => {
    for (const fn of ['owns_job_folder', 'runs_job_folder', 'claimed_job_folder']) {
      for (const c of [clients.anon, clients.userA, t.service]) {
        const r = await c.rpc(fn, { p_name: 'x/y' });
        expect([fn, r.error?.code], fn).toEqual([fn, 'PGRST202']);
      }
    }
  });

  it('claim_job is refused to everyone but workers', async () => {
    for (const actor of ['anon', 'userA', 'admin'] as Actor[]) {
      const r = await call(actor, 'claim_job', {});
      expect(r.error, actor).not.toBeNull();
    }
    const r = await call('worker', 'claim_job', {});
    expect(r.error).toBeNull();
  });
});

describe('buckets', () => {
  const bytes = () => new Blob([new TextEncoder().encode(`file ${++seq}`)], { type: 'text/plain' });

  it('job-artifacts: owners use their jobs folders, workers the outputs of claimed jobs', async () => {
    const draft = await draftJob();
    const claimed = await claimedJob();
    const upload: Record<string, boolean> = {};
    for (const actor of ACTORS) {
      const folder = actor === 'worker' ? `${claimed.id}/output` : `${draft.id}/input`;
      const r = await clients[actor].storage
        .from('job-artifacts')
        .upload(`${folder}/${actor}.txt`, bytes());
      upload[actor] = !r.error;
    }
    expect(upload).toEqual({ anon: false, userA: true, userB: false, admin: false, worker: true });

    // An input of the claimed job, put there by its owner.
    const input = `${claimed.id}/input/brief.txt`;
    expect(
      (await clients.userA.storage.from('job-artifacts').upload(input, bytes())).error,
    ).toBeNull();
    const read: Record<string, boolean> = {};
    for (const actor of ACTORS) {
      const r = await clients[actor].storage.from('job-artifacts').download(input);
      read[actor] = !r.error;
    }
    expect(read).toEqual({ anon: false, userA: true, userB: false, admin: false, worker: true });

    // A worker writes only outputs; copy and remove stay with the owner.
    expect(
      (
        await clients.worker.storage
          .from('job-artifacts')
          .upload(`${claimed.id}/input/x.txt`, bytes())
      ).error,
    ).not.toBeNull();
    expect(
      (
        await clients.userB.storage
          .from('job-artifacts')
          .copy(input, `${claimed.id}/input/copy.txt`)
      ).error,
    ).not.toBeNull();
    expect(
      (
        await clients.userA.storage
          .from('job-artifacts')
          .copy(input, `${claimed.id}/input/copy.txt`)
      ).error,
    ).toBeNull();
    const removedByB = await clients.userB.storage.from('job-artifacts').remove([input]);
    expect(removedByB.data ?? []).toEqual([]);
    const removedByA = await clients.userA.storage.from('job-artifacts').remove([input]);
    expect(removedByA.data?.map((o) => o.name)).toEqual([input]);
  });

  it('app-updates: anyone reads, only the service role writes', async () => {
    for (const actor of ACTORS) {
      const r = await clients[actor].storage
        .from('app-updates')
        .upload(`web/${actor}.json`, bytes());
      expect(r.error, actor).not.toBeNull();
    }
    const body = JSON.stringify({ version: '0.3.0' });
    const up = await t.service.storage.from('app-updates').upload('web/latest.json', body, {
      contentType: 'application/json',
    });
    expect(up.error).toBeNull();
    const res = await fetch(
      `${t.backend.url}/storage/v1/object/public/app-updates/web/latest.json`,
    );
    expect(res.status).toBe(200);
    expect(res.headers.get('content-type')).toBe('application/json');
    expect(await res.text()).toBe(body);
    const head = await fetch(
      `${t.backend.url}/storage/v1/object/public/app-updates/web/latest.json`,
      { method: 'HEAD' },
    );
    expect(head.status).toBe(200);
    expect(head.headers.get('content-length')).toBe(String(body.length));
    const privateRead = await fetch(`${t.backend.url}/storage/v1/object/public/job-artifacts/x/y`);
    expect(privateRead.status).toBe(404);
    // public URLs need no policy: nobody but the service role lists the bucket's objects
    const c = await t.backend.cluster.pool.connect();
    try {
      for (const role of ['anon', 'authenticated']) {
        await c.query('begin');
        await c.query(`select set_config('role', $1, true)`, [role]);
        const listed = await c.query(
          `select name from storage.objects where bucket_id = 'app-updates'`,
        );
        await c.query('rollback');
        expect([role, listed.rows]).toEqual([role, []]);
      }
    } finally {
      c.release();
    }
  });

  it("an artifact path must stay inside its job's folder", async () => {
    const mine = await draftJob();
    const other = await serviceInsert('jobs', { owner_id: userA, title: `other ${++seq}` });
    const record = (storage_path: string) =>
      clients.userA
        .from('job_artifacts')
        .insert({ job_id: mine.id, kind: 'input', name: 'a.txt', storage_path });
    for (const path of [
      `${mine.id}/../${other.id}/input/a.txt`,
      `${mine.id}/./a.txt`,
      `${mine.id}//a.txt`,
      `${mine.id}/input/`,
    ]) {
      expect((await record(path)).error, path).not.toBeNull();
    }
    expect((await record(`${mine.id}/input/a..b.txt`)).error).toBeNull();
  });
});
