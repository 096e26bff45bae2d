import type { Session, SupabaseClient } from '@supabase/supabase-js';
import { QueryClient } from '@tanstack/react-query';
import { createStore } from 'jotai';
import { describe, expect, it, vi } from 'vitest';
import { InvitationInvalid, signUp } from './auth';
import { updateProfile } from './profile';
import {
  followSession,
  isAdminAtom,
  isAdministrator,
  sessionAtom,
  sessionReadyAtom,
} from './session';

type AuthListener = (event: string, session: Session | null) => void;

// Only the parts of the client these rules touch; the real client runs in the browser tests.
function fakeClient(options: { valid?: unknown; signUpSession?: boolean } = {}) {
  let listener: AuthListener = () => undefined;
  const rpc = vi.fn(async () => ({ data: 'valid' in options ? options.valid : true, error: null }));
  const signUpCall = vi.fn(async () => ({
    data: { user: { id: 'u1' }, session: options.signUpSession ? { access_token: 't' } : null },
    error: null,
  }));
  const setAuth = vi.fn(async () => undefined);
  const client = {
    rpc,
    realtime: { setAuth },
    auth: {
      signUp: signUpCall,
      getSession: async () => ({ data: { session: null } }),
      onAuthStateChange: (cb: AuthListener) => {
        listener = cb;
        return { data: { subscription: { unsubscribe: vi.fn() } } };
      },
    },
  };
  return {
    client: client as unknown as SupabaseClient,
    rpc,
    signUpCall,
    setAuth,
    emit: (event: string, session: Session | null) => listener(event, session),
  };
}

const session = (role?: string) =>
  ({ access_token: 'tok', user: { id: 'u1', app_metadata: role ? { role } : {} } }) as Session;

describe('sign-up', () => {
  it('checks and sends the code trimmed and upper-cased, with the display name only when given', async () => {
    const fake = fakeClient();
    await signUp(fake.client, {
      email: '  a@b.io ',
      password: ' pw ',
      displayName: '   ',
      inviteCode: '  abc-12 ',
    });
    expect(fake.rpc).toHaveBeenCalledWith('invitation_valid', { p_code: 'ABC-12' });
    expect(fake.signUpCall).toHaveBeenCalledWith({
      email: 'a@b.io',
      password: ' pw ',
      options: { data: { invite_code: 'ABC-12' } },
    });
  });

  it.each([false, null, 'yes'])(
    'stops with InvitationInvalid when the check answers %j',
    async (valid) => {
      const fake = fakeClient({ valid });
      await expect(
        signUp(fake.client, { email: 'a@b.io', password: 'x', inviteCode: 'c' }),
      ).rejects.toBeInstanceOf(InvitationInvalid);
      expect(fake.signUpCall).not.toHaveBeenCalled();
    },
  );
});

describe('session', () => {
  it('restores, follows events, hands tokens to realtime and empties the cache on sign-out', async () => {
    const fake = fakeClient();
    const store = createStore();
    const queryClient = new QueryClient();
    queryClient.setQueryData(['jobs', 'u1'], [1]);
    const stop = followSession(fake.client, store, queryClient);
    await vi.waitFor(() => expect(store.get(sessionReadyAtom)).toBe(true));
    expect(store.get(sessionAtom)).toBeNull();

    fake.emit('SIGNED_IN', session('admin'));
    expect(store.get(isAdminAtom)).toBe(true);
    expect(fake.setAuth).toHaveBeenCalledWith('tok');
    expect(queryClient.getQueryData(['jobs', 'u1'])).toEqual([1]);

    fake.emit('SIGNED_OUT', null);
    expect(store.get(sessionAtom)).toBeNull();
    expect(queryClient.getQueryData(['jobs', 'u1'])).toBeUndefined();
    stop();
  });

  it.each([
    [{ role: 'admin' }, true],
    [{ role: 'user' }, false],
    [{}, false],
    [undefined, false],
  ])('app_metadata %j makes an administrator: %s', (appMetadata, admin) => {
    expect(isAdministrator({ app_metadata: appMetadata as never })).toBe(admin);
  });

  it('refuses a profile update without a user', async () => {
    await expect(updateProfile(fakeClient().client, null, { locale: 'en' })).rejects.toThrow(
      'not signed in',
    );
  });
});
