// The profile update: the returned row replaces the cached profile.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { backend } from '../data/client';
import { mutationKeys, queryKeys } from '../data/keys';
import { updateProfile, type ProfileChanges } from '../data/profile';
import { userIdAtom } from '../data/session';

export function useUpdateProfile() {
  const queryClient = useQueryClient();
  const userId = useAtomValue(userIdAtom);
  return useMutation({
    mutationKey: mutationKeys.updateProfile,
    mutationFn: (changes: ProfileChanges) => updateProfile(backend(), userId, changes),
    onSuccess: (profile) => queryClient.setQueryData(queryKeys.profile(profile.id), profile),
  });
}
