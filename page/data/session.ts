// The sign-in state the whole page reads: the session, whether the first restore has
// answered, and the values derived from it.
import type { AuthChangeEvent, Session, SupabaseClient, User } from '@supabase/supabase-js';
import type { QueryClient } from '@tanstack/react-query';
import { atom, type createStore } from 'jotai';
import { AUTH_STORAGE_KEY } from './client';
import { askSession } from './sessionWaits';
import { ANSWER_TIMEOUT_MS } from './timedFetch';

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
 * The session as the auth client keeps it in storage, read without asking the auth service.
 * Only for a restore that cannot be confirmed: the views then ask for their data with it and
 * say so when it does not come.
 */
export function storedSession(
  storage: Storage | undefined = globalThis.localStorage,
): Session | null {
  try {
    const stored = JSON.parse(storage?.getItem(AUTH_STORAGE_KEY) ?? 'null') as Session | null;
    return stored?.access_token && stored.refresh_token && stored.user ? stored : null;
  } catch {
    return null;
  }
}

/**
 * Restores the stored session and follows the auth service's events until the returned
 * function is called.
 *
 * A stored session whose token has expired is renewed before the restore answers, and the auth
 * client retries an auth service that does not answer for up to 30 s. The boot screen would
 * stay that long, and then the sign-in screen would show for a session still stored. So after
 * `restoreLimitMs` without an answer, and after an answer that is a failure to reach the
 * service, the stored session is taken as it is: the frame shows, its views report that the
 * server does not answer, and the auth service's events set the session right once it does
 * (a refused renewal signs out).
 */
export function followSession(
  client: SupabaseClient,
  store: Store,
  queryClient: QueryClient,
  restoreLimitMs: number = ANSWER_TIMEOUT_MS,
): () => void {
  let active = true;
  const settle = (session: Session | null) => {
    if (!active) return;
    store.set(sessionAtom, session);
    store.set(sessionReadyAtom, true);
  };

  const slowRestore = setTimeout(() => settle(storedSession()), restoreLimitMs);
  askSession(client)
    .then(({ data, error }) => settle(error ? storedSession() : data.session))
    .catch(() => settle(storedSession()))
    .finally(() => clearTimeout(slowRestore));

  const { data } = client.auth.onAuthStateChange((event: AuthChangeEvent, session) => {
    settle(session);
    if (event === 'SIGNED_OUT') queryClient.clear();
    if (session) void client.realtime.setAuth(session.access_token);
  });

  return () => {
    active = false;
    clearTimeout(slowRestore);
    data.subscription.unsubscribe();
  };
}
