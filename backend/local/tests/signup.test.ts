// Sign-up with invitation codes, sessions, and the e-mail confirmation setting.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { client, startTestBackend, type TestBackend } from './helpers.ts';

let t: TestBackend;
beforeAll(async () => {
  t = await startTestBackend();
});
afterAll(async () => t?.stop());

let n = 0;
async function signUp(code: string, displayName?: string) {
  const c = t.anon();
  const r = await c.auth.signUp({
    email: `person-${++n}@example.test`,
    password: 'secret-password',
    options: { data: { invite_code: code, ...(displayName ? { display_name: displayName } : {}) } },
  });
  return { c, ...r };
}

describe('sign-up with invitation codes', () => {
  it('a valid code creates the account, its profile and a session, and uses the code', async () => {
    const code = await t.newCode({ max_uses: 2 });
    expect(
      (await t.anon().rpc('invitation_valid', { p_code: ` ${code.toLowerCase()} ` })).data,
    ).toBe(true);
    const { c, data, error } = await signUp(code, '  Dana  ');
    expect(error).toBeNull();
    expect(data.session?.access_token).toBeTruthy();
    const profile = await c.from('profiles').select('*').single();
    expect(profile.data).toEqual({ id: data.user!.id, display_name: 'Dana', locale: 'zh-CN' });
    const inv = await t.service.from('invitations').select('uses').eq('code', code).single();
    expect(inv.data?.uses).toBe(1);
  });

  it.each([
    [
      'expired',
      { expires_at: new Date(Date.now() - 1000).toISOString() },
      'the invitation code has expired',
    ],
    ['revoked', { revoked_at: new Date().toISOString() }, 'the invitation code has been revoked'],
    ['used up', { max_uses: 1, uses: 1 }, 'the invitation code has been used up'],
  ])('a %s code refuses the sign-up', async (_label, fields, message) => {
    const code = await t.newCode();
    await t.service.from('invitations').update(fields).eq('code', code);
    expect((await t.anon().rpc('invitation_valid', { p_code: code })).data).toBe(false);
    const { data, error } = await signUp(code);
    expect(error?.message).toBe(message);
    expect(data.user).toBeNull();
  });

  it('unknown and missing codes refuse the sign-up', async () => {
    expect((await signUp('ZZZZZZZZZZ')).error?.message).toBe('the invitation code is invalid');
    const r = await t
      .anon()
      .auth.signUp({ email: 'nocode@example.test', password: 'secret-password' });
    expect(r.error?.message).toBe('an invitation code is required to sign up');
  });

  it('20 concurrent sign-ups on a 5-use code create exactly 5 accounts', async () => {
    const code = await t.newCode({ max_uses: 5 });
    const results = await Promise.all(Array.from({ length: 20 }, () => signUp(code)));
    expect(results.filter((r) => !r.error && r.data.session).length).toBe(5);
    for (const r of results.filter((r) => r.error)) {
      expect(r.error!.message).toBe('the invitation code has been used up');
    }
    const inv = await t.service.from('invitations').select('uses').eq('code', code).single();
    expect(inv.data?.uses).toBe(5);
  });
});

describe('sessions', () => {
  it('signs in, refreshes, reads and updates the user, and signs out', async () => {
    const code = await t.newCode();
    const email = `session-${++n}@example.test`;
    await t.anon().auth.signUp({
      email,
      password: 'secret-password',
      options: { data: { invite_code: code } },
    });
    const c = t.anon();
    expect(
      (await c.auth.signInWithPassword({ email, password: 'wrong-password' })).error?.message,
    ).toBe('Invalid login credentials');
    const signIn = await c.auth.signInWithPassword({ email, password: 'secret-password' });
    expect(signIn.error).toBeNull();
    const refreshed = await c.auth.refreshSession();
    expect(refreshed.error).toBeNull();
    expect(refreshed.data.session?.refresh_token).not.toBe(signIn.data.session?.refresh_token);
    // a used refresh token does not work twice
    const reuse = await t
      .anon()
      .auth.refreshSession({ refresh_token: signIn.data.session!.refresh_token });
    expect(reuse.error).not.toBeNull();
    const updated = await c.auth.updateUser({ data: { display_name: 'New' } });
    expect(updated.data.user?.user_metadata.display_name).toBe('New');
    expect((await c.auth.getUser()).data.user?.email).toBe(email);
    expect((await c.auth.signOut()).error).toBeNull();
    const token = refreshed.data.session!.access_token;
    expect((await c.auth.getUser(token)).error).not.toBeNull();
  });

  it('admin calls need the service-role key', async () => {
    const c = t.anon();
    expect((await c.auth.admin.listUsers()).error).not.toBeNull();
    const list = await t.service.auth.admin.listUsers();
    expect(list.data.users.some((u) => u.email === t.seeded.admin.email)).toBe(true);
    const created = await t.service.auth.admin.createUser({
      email: 'made@example.test',
      password: 'secret-password',
      email_confirm: true,
      app_metadata: { role: 'user' },
    });
    expect(created.error).toBeNull();
    const upd = await t.service.auth.admin.updateUserById(created.data.user!.id, {
      app_metadata: { role: 'admin' },
    });
    expect(upd.data.user?.app_metadata.role).toBe('admin');
    expect((await t.service.auth.admin.deleteUser(created.data.user!.id)).error).toBeNull();
  });
});

describe('e-mail confirmation', () => {
  it('with confirmation on, sign-up gives no session and sign-in waits for confirmation', async () => {
    const other = await startTestBackend({ confirmEmail: true });
    try {
      const code = await other.newCode();
      const c = client(other.backend.url, other.backend.anonKey);
      const email = 'confirm@example.test';
      const r = await c.auth.signUp({
        email,
        password: 'secret-password',
        options: { data: { invite_code: code } },
      });
      expect(r.error).toBeNull();
      expect(r.data.session).toBeNull();
      expect(r.data.user?.email).toBe(email);
      expect(
        (await c.auth.signInWithPassword({ email, password: 'secret-password' })).error?.message,
      ).toBe('Email not confirmed');
      await other.service.auth.admin.updateUserById(r.data.user!.id, { email_confirm: true });
      expect(
        (await c.auth.signInWithPassword({ email, password: 'secret-password' })).error,
      ).toBeNull();
    } finally {
      await other.stop();
    }
  });
});
