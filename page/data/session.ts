// The sign-in state the whole page reads: the session, whether the first restore has
// answered, and the values derived from it.
import type { AuthChangeEvent, Session, SupabaseClient, User } from '@supabase/supabase-js';
import type { QueryClient } from '@tanstack/react-query';
import { atom, type createStore } from 'jotai';

export const sessionAtom = atom<Session | null>(null);
export const sessionReadyAtom = atom(false);
export const userAtom = atom<User | null>((get) => get(sessionAtom)?.user ?? null);
export const userIdAtom = atom<string | null>((get) => get(userAtom)?.id ?? null);
export const isAdminAtom = atom<boolean>((get) => isAdministrator(get(userAtom)));

export function isAdministrator(user: Pick<User, 'app_metadata'> | null | undefined): boolean {
  return user?.app_metadata?.role === 'admin';
}

type Store = ReturnType<typeof createStore>;

/**
 * Restores the stored session and follows the auth service's events until the returned
 * function is called.
 */
export function followSession(
  client: SupabaseClient,
  store: Store,
  queryClient: QueryClient,
): () => void {
  let active = true;
  const settle = (session: Session | null) => {
    if (!active) return;
    store.set(sessionAtom, session);
    store.set(sessionReadyAtom, true);
  };

  client.auth
    .getSession()
    .then(({ data }) => settle(data.session))
    .catch(() => settle(null));

  const { data } = client.auth.onAuthStateChange((event: AuthChangeEvent, session) => {
    settle(session);
    if (event === 'SIGNED_OUT') queryClient.clear();
    if (session) void client.realtime.setAuth(session.access_token);
  });

  return () => {
    active = false;
    data.subscription.unsubscribe();
  };
}
