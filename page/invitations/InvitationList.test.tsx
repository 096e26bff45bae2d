import { MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render, screen } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import type { Invitation } from './invitation';
import { InvitationList } from './InvitationList';

const later = new Date(Date.now() + 5 * 86_400_000).toISOString();
const earlier = new Date(Date.now() - 86_400_000).toISOString();

const invitation = (over: Partial<Invitation>): Invitation => ({
  code: 'AAAAAAAAAA',
  note: null,
  max_uses: 1,
  uses: 0,
  expires_at: null,
  revoked_at: null,
  created_at: earlier,
  ...over,
});

const rows = [
  invitation({ code: 'ACTIVE2345', note: 'for Bo', expires_at: later, max_uses: 5, uses: 2 }),
  invitation({ code: 'USEDUP2345', uses: 1 }),
  invitation({ code: 'EXPIRED234', expires_at: earlier }),
  invitation({ code: 'REVKED2345', revoked_at: earlier, uses: 1, expires_at: earlier }),
];

function renderList(list: Invitation[] | undefined) {
  return render(
    <MantineProvider>
      <QueryClientProvider client={new QueryClient()}>
        <InvitationList invitations={list} />
      </QueryClientProvider>
    </MantineProvider>,
  );
}

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

describe('InvitationList', () => {
  it('shows the empty text when there are no rows or they are not loaded', () => {
    for (const list of [undefined, []]) {
      const { unmount } = renderList(list);
      expect(screen.getByText('No invitation codes yet.')).toBeInTheDocument();
      expect(document.querySelector('#invite-list')).toBeNull();
      unmount();
    }
  });

  it('lists each code in order with its counts, expiry, note and state pill', () => {
    renderList(rows);
    const trs = [...document.querySelectorAll('#invite-list tbody tr')] as HTMLElement[];
    expect(trs.map((tr) => tr.dataset.code)).toEqual(rows.map((r) => r.code));
    expect(trs.map((tr) => tr.querySelector('.ys-invite-state')?.textContent)).toEqual([
      'Active',
      'Used up',
      'Expired',
      'Revoked',
    ]);
    expect(trs.map((tr) => tr.querySelector('[data-fill]')?.getAttribute('data-fill'))).toEqual([
      'filled',
      'outline',
      'outline',
      'outline',
    ]);
    const [active, used] = trs as [HTMLElement, HTMLElement];
    expect(active.textContent).toContain('2 / 5');
    expect(active.querySelector('.ys-invite-note')).toHaveAttribute('title', 'for Bo');
    expect(active.querySelector('.ys-invite-expires')?.getAttribute('title')).toBeTruthy();
    expect(used.querySelector('.ys-invite-note')?.textContent).toBe('—');
    expect(used.querySelector('.ys-invite-expires')?.textContent).toBe('No expiry');
  });

  it('mutes rows that are not active and takes their revoke button out of reach', () => {
    renderList(rows);
    for (const { code } of rows) {
      const tr = document.querySelector(`tr[data-code="${code}"]`) as HTMLElement;
      const activeRow = code === 'ACTIVE2345';
      expect(tr.classList.contains('ys-muted')).toBe(!activeRow);
      // Copy stays on every row.
      expect(screen.getByRole('button', { name: `Copy ${code}` })).toBeVisible();
      const revoke = tr.querySelector('.ys-invite-revoke') as HTMLElement;
      expect(revoke).toHaveAttribute('aria-label', `Revoke ${code}`);
      if (activeRow) {
        expect(screen.getByRole('button', { name: `Revoke ${code}` })).toBe(revoke);
      } else {
        expect(revoke).toHaveAttribute('aria-hidden', 'true');
        expect(revoke).toHaveAttribute('tabindex', '-1');
        expect(revoke).toHaveClass('ys-invite-revoke--hidden');
        expect(screen.queryByRole('button', { name: `Revoke ${code}` })).toBeNull();
      }
    }
  });
});
