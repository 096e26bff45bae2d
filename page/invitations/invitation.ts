// The invitation record as the page reads it, and the rule that names its state.
import type { Tables } from '../../backend/supabase/database.types';

export type Invitation = Tables<'invitations'>;

export const INVITATION_COLUMNS = 'code,note,max_uses,uses,expires_at,revoked_at,created_at';

export type InvitationState = 'active' | 'used' | 'expired' | 'revoked';

/**
 * The first rule that applies: revoked, then expired (an end of validity at or before now),
 * then used up, else active.
 */
export function invitationState(
  invitation: Pick<Invitation, 'revoked_at' | 'expires_at' | 'uses' | 'max_uses'>,
  now: number,
): InvitationState {
  if (invitation.revoked_at) return 'revoked';
  if (invitation.expires_at && Date.parse(invitation.expires_at) <= now) return 'expired';
  if (invitation.uses >= invitation.max_uses) return 'used';
  return 'active';
}
