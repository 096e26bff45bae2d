// The job detail's tab strip from the keyboard, against a real backend client whose transport
// answers from a script.
import type { SupabaseClient } from '@supabase/supabase-js';
import { fireEvent, screen } from '@testing-library/react';
import { Route, Routes } from 'react-router-dom';
import { beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { jobRow } from '../../testing/rows';
import { scriptedBackend } from '../../testing/scriptedBackend';
import { showSignedIn } from '../../testing/viewHarness';
import JobDetailView from './JobDetailView';

const shared = vi.hoisted(() => ({ client: null as SupabaseClient | null }));
vi.mock('../../data/client', async (original) => ({
  ...(await original<typeof import('../../data/client')>()),
  backend: () => shared.client,
}));

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

const artifact = (id: string, name: string) => ({
  id,
  job_id: 'j1',
  kind: 'output',
  name,
  storage_path: `j1/output/${name}`,
  mime_type: 'text/markdown',
  size_bytes: 4,
  created_at: '2025-01-01T00:00:00Z',
});

beforeEach(() => {
  const script = scriptedBackend();
  script.answer('jobs', [jobRow({ id: 'j1', status: 'succeeded', title: 'Bracket' })]);
  script.answer('job_artifacts', [artifact('a1', 'notes.md'), artifact('a2', 'log.md')]);
  shared.client = script.client;
});

const tabs = () => screen.getAllByRole('tab');
const selected = () => tabs().find((tab) => tab.getAttribute('aria-selected') === 'true');

async function showJobWithTwoFilesOpen() {
  showSignedIn(
    <Routes location="/jobs/j1">
      <Route path="/jobs/:id" element={<JobDetailView />} />
    </Routes>,
  );
  for (const id of ['a1', 'a2']) {
    await vi.waitFor(() => expect(document.getElementById(`view-${id}`)).not.toBeNull());
    fireEvent.click(document.getElementById(`view-${id}`)!);
  }
  await vi.waitFor(() => expect(tabs()).toHaveLength(5));
}

describe('the tab strip', () => {
  it(
    'moves with the arrow keys, Home and End, showing the tab reached',
    { timeout: 30_000 },
    async () => {
      await showJobWithTwoFilesOpen();
      const [result, timeline, , notes, log] = tabs();
      expect(selected()).toBe(log);
      // Only the shown tab is in the Tab order.
      expect(tabs().map((tab) => tab.tabIndex)).toEqual([-1, -1, -1, -1, 0]);

      const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });
      log!.focus();
      press('ArrowRight'); // round from the last to the first
      expect(document.activeElement).toBe(result);
      expect(selected()).toBe(result);
      press('ArrowRight');
      expect(selected()).toBe(timeline);
      press('ArrowLeft');
      press('ArrowLeft');
      expect(selected()).toBe(log);
      press('Home');
      expect(document.activeElement).toBe(result);
      press('End');
      expect(document.activeElement).toBe(log);
      expect(selected()).toBe(log);
      expect(log!.tabIndex).toBe(0);

      press('ArrowLeft');
      expect(selected()).toBe(notes);
      press('Delete');
      await vi.waitFor(() => expect(tabs()).toHaveLength(4));
      expect(tabs().map((tab) => tab.textContent)).not.toContain('notes.md');
    },
  );
});
