// The local backend behaves as a hosted project does where the schema depends on it:
// account creation order, the roles the services run as, what migrations may change.
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { applyMigrations } from '../src/database.ts';
import { startTestBackend, type TestBackend } from './helpers.ts';

let t: TestBackend;
beforeAll(async () => {
  t = await startTestBackend();
});
afterAll(async () => t?.stop());

const admin = () => t.backend.cluster.pool;

describe('accounts made through the admin API', () => {
  it('are inserted without their role, get it in a later update, and pass the check at commit', async () => {
    // Records the app metadata each account row has when it is inserted.
    await admin().query(`
      create table local_backend.inserted_app_meta (id uuid, app_meta jsonb);
      create function local_backend.record_inserted_app_meta() returns trigger language plpgsql security definer as $$
      begin
        insert into local_backend.inserted_app_meta values (new.id, new.raw_app_meta_data);
        return null;
      end $$;
      create trigger record_inserted_app_meta after insert on auth.users
        for each row execute function local_backend.record_inserted_app_meta();`);
    const created = await t.service.auth.admin.createUser({
      email: 'hosted-order@example.test',
      password: 'secret-password',
      email_confirm: true,
      app_metadata: { role: 'worker', worker_id: 'w-order' },
      user_metadata: { display_name: 'Order' },
    });
    expect(created.error).toBeNull();
    const id = created.data.user!.id;
    expect(created.data.user!.app_metadata).toMatchObject({ role: 'worker', worker_id: 'w-order' });
    const seen = await admin().query(
      'select app_meta from local_backend.inserted_app_meta where id = $1',
      [id],
    );
    expect(seen.rows).toEqual([{ app_meta: { provider: 'email', providers: ['email'] } }]);
    const profile = await t.service.from('profiles').select('display_name').eq('id', id).single();
    expect(profile.data).toEqual({ display_name: 'Order' });

    // Without a role (and without a code) the account is still refused, with the trigger's text.
    const refused = await t.service.auth.admin.createUser({
      email: 'no-role@example.test',
      password: 'secret-password',
    });
    expect(refused.error?.message).toBe('an invitation code is required to sign up');
    const gone = await admin().query(
      `select 1 from auth.users where email = 'no-role@example.test'`,
    );
    expect(gone.rowCount).toBe(0);
  });
});

describe('roles', () => {
  it('each service logs in as its hosted role, none of them a superuser', async () => {
    const { client, id } = await t.user('roles');
    const job = (await client.from('jobs').insert({ title: 'roles' }).select().single()).data!;
    expect(
      (await client.storage.from('job-artifacts').upload(`${job.id}/input/a.txt`, new Blob(['a'])))
        .error,
    ).toBeNull();
    await new Promise<void>((resolve) =>
      client
        .channel(`corvane:user:${id}`)
        .on(
          'postgres_changes',
          { event: '*', schema: 'public', table: 'jobs', filter: `owner_id=eq.${id}` },
          () => {},
        )
        .subscribe((s) => s === 'SUBSCRIBED' && resolve()),
    );
    const { rows } = await admin().query<{
      application_name: string;
      usename: string;
      rolsuper: boolean;
    }>(
      `select distinct a.application_name, a.usename::text, r.rolsuper
         from pg_stat_activity a join pg_roles r on r.rolname = a.usename
        where a.application_name like 'local backend %' order by 1`,
    );
    expect(rows).toEqual([
      { application_name: 'local backend auth', usename: 'supabase_auth_admin', rolsuper: false },
      {
        application_name: 'local backend realtime',
        usename: 'supabase_realtime_admin',
        rolsuper: false,
      },
      {
        application_name: 'local backend realtime listener',
        usename: 'supabase_realtime_admin',
        rolsuper: false,
      },
      { application_name: 'local backend rest', usename: 'authenticator', rolsuper: false },
      {
        application_name: 'local backend storage',
        usename: 'supabase_storage_admin',
        rolsuper: false,
      },
    ]);
    const owners = await admin().query<{ schema: string; owner: string }>(
      `select distinct n.nspname as schema, pg_get_userbyid(c.relowner) as owner
         from pg_class c join pg_namespace n on n.oid = c.relnamespace
        where n.nspname in ('public', 'auth', 'storage') and c.relkind = 'r' order by 1`,
    );
    expect(owners.rows).toEqual([
      { schema: 'auth', owner: 'supabase_auth_admin' },
      { schema: 'public', owner: 'postgres' },
      { schema: 'storage', owner: 'supabase_storage_admin' },
    ]);
    const superusers = await admin().query(
      `select rolname from pg_roles where rolsuper order by 1`,
    );
    expect(superusers.rows).toEqual([{ rolname: 'supabase_admin' }]);
  });

  it('auth.jwt() and auth.uid() read the claims as the hosted functions do', async () => {
    const c = await admin().connect();
    try {
      const none = await c.query(
        'select auth.jwt() as jwt, auth.uid() as uid, auth.role() as role',
      );
      expect(none.rows).toEqual([{ jwt: null, uid: null, role: null }]);
      await c.query('begin');
      const sub = '5e0b2a2c-8f0f-4f3e-9d51-2a9f3c1d0b7a';
      await c.query(`select set_config('request.jwt.claims', $1, true)`, [
        JSON.stringify({ sub, role: 'authenticated' }),
      ]);
      const set = await c.query(
        'select auth.jwt() ->> $1 as sub, auth.uid() as uid, auth.role() as role',
        ['sub'],
      );
      expect(set.rows).toEqual([{ sub, uid: sub, role: 'authenticated' }]);
      // the single-claim settings come first, as on hosted projects
      await c.query(`select set_config('request.jwt.claim.sub', $1, true)`, [
        '00000000-0000-0000-0000-000000000001',
      ]);
      expect((await c.query('select auth.uid() as uid')).rows).toEqual([
        { uid: '00000000-0000-0000-0000-000000000001' },
      ]);
    } finally {
      await c.query('rollback');
      c.release();
    }
  });
});

describe('migrations', () => {
  const cases: [string, string, RegExp | null][] = [
    [
      'a storage policy',
      'create policy extra_select on storage.objects for select to authenticated using (false)',
      null,
    ],
    [
      'a trigger on accounts',
      'create trigger extra after insert on auth.users for each row execute function public.handle_new_user()',
      null,
    ],
    [
      'a column on storage objects',
      'alter table storage.objects add column extra int',
      /must be owner/,
    ],
    ['a column on accounts', 'alter table auth.users add column extra int', /must be owner/],
    [
      'a function in auth',
      'create function auth.extra() returns int language sql as $$ select 1 $$',
      /permission denied/,
    ],
    [
      'reading the password catalogue',
      'do $$ begin perform 1 from pg_authid; end $$',
      /permission denied/,
    ],
  ];

  it.each(cases)('run as postgres, as on hosted projects: %s', async (_label, sql, refusal) => {
    const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-migration-'));
    try {
      writeFileSync(path.join(dir, `29990101000000_${_label.replaceAll(' ', '_')}.sql`), sql);
      const applied = applyMigrations(admin(), dir);
      if (refusal) await expect(applied).rejects.toThrow(refusal);
      else await expect(applied).resolves.toHaveLength(1);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});
