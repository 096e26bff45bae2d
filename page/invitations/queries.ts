// The invitation list and its two mutations. The list is loaded only for administrators; both
// mutations mark it stale so it is fetched again with the backend's own counts and times.
import { useMutation, useQuery, useQueryClient } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { backend } from '../data/client';
import { mutationKeys, queryKeys } from '../data/keys';
import { isAdminAtom } from '../data/session';
import { createInvitation, fetchInvitations, revokeInvitation, type NewInvitation } from './api';

export function useInvitations() {
  const isAdmin = useAtomValue(isAdminAtom);
  return useQuery({
    queryKey: queryKeys.invitations(),
    queryFn: () => fetchInvitations(backend()),
    enabled: isAdmin,
  });
}

export function useCreateInvitation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.createInvitation,
    mutationFn: (input: NewInvitation) => createInvitation(backend(), input),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: queryKeys.invitations() }),
  });
}

export function useRevokeInvitation() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.revokeInvitation,
    mutationFn: (code: string) => revokeInvitation(backend(), code),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: queryKeys.invitations() }),
  });
}
