// Sign-in, sign-up and sign-out as cache mutations.
import type { SupabaseClient } from '@supabase/supabase-js';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { backend } from './client';

export class InvitationInvalid extends Error {
  constructor() {
    super('invitation code is invalid');
    this.name = 'InvitationInvalid';
  }
}

export interface SignUpInput {
  email: string;
  password: string;
  displayName?: string;
  inviteCode: string;
}

export const normaliseInviteCode = (code: string): string => code.trim().toUpperCase();

export async function signIn(client: SupabaseClient, email: string, password: string) {
  const { data, error } = await client.auth.signInWithPassword({ email: email.trim(), password });
  if (error) throw error;
  return data.session;
}

/** Checks the invitation first so that a bad code never reaches the auth service. */
export async function signUp(client: SupabaseClient, input: SignUpInput) {
  const email = input.email.trim();
  const displayName = input.displayName?.trim() || undefined;
  const code = normaliseInviteCode(input.inviteCode);

  const { data: valid, error: checkError } = await client.rpc('invitation_valid', {
    p_code: code,
  });
  if (checkError) throw checkError;
  if (valid !== true) throw new InvitationInvalid();

  const metadata: Record<string, string> = { invite_code: code };
  if (displayName) metadata.display_name = displayName;
  const { data, error } = await client.auth.signUp({
    email,
    password: input.password,
    options: { data: metadata },
  });
  if (error) throw error;
  return data;
}

export function useSignIn() {
  return useMutation({
    mutationKey: ['auth', 'sign-in'],
    mutationFn: ({ email, password }: { email: string; password: string }) =>
      signIn(backend(), email, password),
  });
}

export function useSignUp() {
  return useMutation({
    mutationKey: ['auth', 'sign-up'],
    mutationFn: (input: SignUpInput) => signUp(backend(), input),
  });
}

export function useSignOut() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: ['auth', 'sign-out'],
    mutationFn: async () => {
      const { error } = await backend().auth.signOut();
      if (error) throw error;
    },
    onSuccess: () => queryClient.clear(),
  });
}
