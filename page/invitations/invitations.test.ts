import { describe, expect, it } from 'vitest';
import { DAY_MS, invitationInsert } from './api';
import { invitationState, type Invitation } from './invitation';
import { INVITATION_ALPHABET, generateInvitationCode } from './invitationCode';
import { clipNote, usesFromValue, validityFromValue } from './InvitationForm';

describe('generateInvitationCode', () => {
  it('draws ten characters from the alphabet, never I, O, 0 or 1', () => {
    const seen = new Set<string>();
    for (let draw = 0; draw < 2000; draw += 1) {
      const code = generateInvitationCode();
      expect(code).toMatch(/^[A-HJ-NP-Z2-9]{10}$/);
      for (const ch of code) seen.add(ch);
    }
    // 20 000 fair draws reach every one of the 32 characters.
    expect([...seen].sort().join('')).toBe([...INVITATION_ALPHABET].sort().join(''));
  });

  it('maps each random byte to the character at byte mod 32', () => {
    const bytes = [0, 31, 32, 63, 200, 255];
    const code = generateInvitationCode(bytes.length, (buffer) => {
      buffer.set(bytes);
      return buffer;
    });
    expect(code).toBe('A9A9J9');
  });
});

describe('invitationState', () => {
  const now = Date.parse('2026-03-01T12:00:00.000Z');
  const past = '2026-02-01T00:00:00.000Z';
  const future = '2026-04-01T00:00:00.000Z';
  const row = (over: Partial<Invitation>) => ({
    revoked_at: null,
    expires_at: null,
    uses: 0,
    max_uses: 1,
    ...over,
  });

  it.each([
    ['fresh, no expiry', row({}), 'active'],
    ['uses left, expires later', row({ expires_at: future, uses: 4, max_uses: 5 }), 'active'],
    ['used up', row({ uses: 1 }), 'used'],
    ['more uses than allowed', row({ uses: 3, max_uses: 2 }), 'used'],
    ['expired with uses left', row({ expires_at: past }), 'expired'],
    ['expired and used up', row({ expires_at: past, uses: 1 }), 'expired'],
    ['expires exactly now', row({ expires_at: new Date(now).toISOString() }), 'expired'],
    ['revoked', row({ revoked_at: past }), 'revoked'],
    [
      'revoked, expired and used up',
      row({ revoked_at: past, expires_at: past, uses: 1 }),
      'revoked',
    ],
  ] as const)('%s → %s', (_name, invitation, state) => {
    expect(invitationState(invitation, now)).toBe(state);
  });
});

describe('the creation payload', () => {
  const now = Date.parse('2026-03-01T12:34:56.789Z');

  it('expires 30 × 86400000 ms after the moment of creation, in UTC', () => {
    const row = invitationInsert(
      { note: '  for Bo  ', maxUses: 5, validDays: 30 },
      'ABCDEFGHJK',
      now,
    );
    expect(row).toEqual({
      code: 'ABCDEFGHJK',
      note: 'for Bo',
      max_uses: 5,
      expires_at: '2026-03-31T12:34:56.789Z',
    });
    expect(Date.parse(row.expires_at!) - now).toBe(30 * DAY_MS);
  });

  it('stores no expiry and a blank note as null', () => {
    expect(invitationInsert({ note: ' \t ', maxUses: 20, validDays: null }, 'X', now)).toEqual({
      code: 'X',
      note: null,
      max_uses: 20,
      expires_at: null,
    });
  });
});

describe('the creation form values', () => {
  it('keeps the first 200 characters of a typed or pasted note', () => {
    expect(clipNote('x'.repeat(10_000))).toBe('x'.repeat(200));
    expect(clipNote('short')).toBe('short');
  });

  it('reads an empty or unknown select value as the default', () => {
    expect([null, '', '7', '5', '20'].map(usesFromValue)).toEqual([1, 1, 1, 5, 20]);
    expect([null, '', '3', '30', 'never'].map(validityFromValue)).toEqual([7, 7, 7, 30, null]);
  });
});
