// The signed-in user's profile row: read by the header avatar, edited in Settings.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useQuery } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { queryKeys } from './keys';
import type { Profile } from './rows';
import { backend } from './client';
import { userIdAtom } from './session';

export type ProfileChanges = Partial<Pick<Profile, 'display_name' | 'locale'>>;

export async function fetchProfile(
  client: SupabaseClient,
  userId: string,
): Promise<Profile | null> {
  const { data, error } = await client.from('profiles').select('*').eq('id', userId).maybeSingle();
  if (error) throw error;
  return (data as Profile | null) ?? null;
}

export async function updateProfile(
  client: SupabaseClient,
  userId: string | null,
  changes: ProfileChanges,
): Promise<Profile> {
  if (!userId) throw new Error('not signed in');
  const { data, error } = await client
    .from('profiles')
    .update(changes)
    .eq('id', userId)
    .select('*')
    .single();
  if (error) throw error;
  return data as Profile;
}

export function useProfile() {
  const userId = useAtomValue(userIdAtom);
  return useQuery({
    queryKey: queryKeys.profile(userId),
    queryFn: () => fetchProfile(backend(), userId as string),
    enabled: userId !== null,
  });
}
