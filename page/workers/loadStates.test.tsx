// The workers view's three states (loading, a failed load, no workers) against a real backend
// client whose transport the test scripts.
import type { SupabaseClient } from '@supabase/supabase-js';
import { fireEvent, screen } from '@testing-library/react';
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import { scriptedBackend, UNREACHABLE_MESSAGE } from '../testing/scriptedBackend';
import {
  expectTheLoadingLook,
  outlastClientRetries,
  present,
  showSignedIn,
} from '../testing/viewHarness';
import { WorkersView } from './WorkersView';

const shared = vi.hoisted(() => ({ client: null as SupabaseClient | null }));
vi.mock('../data/client', async (original) => ({
  ...(await original<typeof import('../data/client')>()),
  backend: () => shared.client,
}));

let script: ReturnType<typeof scriptedBackend>;

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

beforeEach(() => {
  script = scriptedBackend();
  shared.client = script.client;
});

afterEach(() => vi.useRealTimers());

describe('workers view', () => {
  it('shows the loading look of every view, not "no workers", while the workers load', async () => {
    script.answer('workers', 'pending');
    showSignedIn(<WorkersView />);
    await screen.findByLabelText('Loading');
    expectTheLoadingLook('workers-loading');
    expect(present('workers-empty')).toBe(false);
  });

  it('shows a failed load with its error and Retry, and retrying loads the workers', async () => {
    script.answer('workers', 'unreachable');
    showSignedIn(<WorkersView />);
    await outlastClientRetries();
    const failure = await screen.findByRole('alert');
    expect(failure.id).toBe('workers-load-failed');
    expect(failure.textContent).toContain(UNREACHABLE_MESSAGE);
    expect(present('workers-empty')).toBe(false);

    script.answer('workers', []);
    fireEvent.click(document.getElementById('workers-retry-btn')!);
    await vi.waitFor(() => expect(present('workers-empty')).toBe(true));
    expect(present('workers-load-failed')).toBe(false);
  });
});
