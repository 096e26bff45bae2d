// Reading, creating and revoking invitations. Only administrators pass the backend's access
// rules for the table; the page asks only when the user is one.
import type { SupabaseClient } from '@supabase/supabase-js';
import { INVITATION_COLUMNS, type Invitation } from './invitation';
import { generateInvitationCode } from './invitationCode';

export const DAY_MS = 86_400_000;
export const NOTE_MAX_LENGTH = 200;
export const USES_CHOICES = [1, 5, 20] as const;
export const VALIDITY_CHOICES = [7, 30, null] as const;

export type UsesChoice = (typeof USES_CHOICES)[number];
/** Days of validity, or null for no expiry. */
export type ValidityChoice = (typeof VALIDITY_CHOICES)[number];

export interface NewInvitation {
  note: string;
  maxUses: UsesChoice;
  validDays: ValidityChoice;
}

export type InvitationInsert = Pick<Invitation, 'code' | 'note' | 'max_uses' | 'expires_at'>;

/** The row to insert for a form's values at the moment `now`. */
export function invitationInsert(
  input: NewInvitation,
  code: string,
  now: number,
): InvitationInsert {
  const note = input.note.trim();
  return {
    code,
    note: note === '' ? null : note,
    max_uses: input.maxUses,
    expires_at:
      input.validDays === null ? null : new Date(now + input.validDays * DAY_MS).toISOString(),
  };
}

export async function fetchInvitations(client: SupabaseClient): Promise<Invitation[]> {
  const { data, error } = await client
    .from('invitations')
    .select(INVITATION_COLUMNS)
    .order('created_at', { ascending: false });
  if (error) throw error;
  return (data ?? []) as Invitation[];
}

/**
 * Inserts one new code and answers it. A failed insert fails the whole creation, a clash with
 * an existing code included: the administrator simply creates again.
 */
export async function createInvitation(
  client: SupabaseClient,
  input: NewInvitation,
  now: number = Date.now(),
): Promise<string> {
  const row = invitationInsert(input, generateInvitationCode(), now);
  const { error } = await client.from('invitations').insert(row);
  if (error) throw error;
  return row.code;
}

export async function revokeInvitation(
  client: SupabaseClient,
  code: string,
  now: number = Date.now(),
): Promise<void> {
  const { error } = await client
    .from('invitations')
    .update({ revoked_at: new Date(now).toISOString() })
    .eq('code', code);
  if (error) throw error;
}
