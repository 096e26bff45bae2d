// Invitation codes: ten characters from an alphabet without the look-alikes I, O, 0 and 1, so a
// code read aloud or typed from paper comes out right.
export const INVITATION_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';
export const INVITATION_CODE_LENGTH = 10;

/** Fills the array with cryptographically secure random bytes. */
export type RandomBytes = (bytes: Uint8Array<ArrayBuffer>) => Uint8Array<ArrayBuffer>;

const secureRandom: RandomBytes = (bytes) => crypto.getRandomValues(bytes);

/**
 * A fresh code. Each byte picks the character at `byte mod 32`; 256 is a multiple of 32, so
 * every character is equally likely.
 */
export function generateInvitationCode(
  length: number = INVITATION_CODE_LENGTH,
  random: RandomBytes = secureRandom,
): string {
  const bytes = random(new Uint8Array(length));
  let code = '';
  for (const byte of bytes) code += INVITATION_ALPHABET[byte % INVITATION_ALPHABET.length];
  return code;
}
