import type { SupabaseClient } from '@supabase/supabase-js';
import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it, vi } from 'vitest';
import type { RowChange } from '../data/channels';
import { queryKeys } from '../data/keys';
import { workerRow } from '../testing/rows';
import { HeldAnswer, scriptedBackend } from '../testing/scriptedBackend';
import type { Worker } from '../data/rows';
import { handleWorkerChange } from './cache';
import { workersQuery } from './queries';

const shared = vi.hoisted(() => ({ client: null as SupabaseClient | null }));
vi.mock('../data/client', async (original) => ({
  ...(await original<typeof import('../data/client')>()),
  backend: () => shared.client,
}));

const base = { schema: 'public', table: 'workers', commit_timestamp: '', errors: [] as string[] };

describe('live worker changes', () => {
  it('replaces by id, inserts a new worker in name order and ignores deletes', () => {
    const qc = new QueryClient();
    const alpha = workerRow({ name: 'alpha' });
    const gamma = workerRow({ name: 'gamma' });
    qc.setQueryData(queryKeys.workers(), [alpha, gamma]);
    const beta = workerRow({ name: 'beta' });
    handleWorkerChange(qc, { ...base, eventType: 'INSERT', new: { ...beta }, old: {} });
    handleWorkerChange(qc, {
      ...base,
      eventType: 'UPDATE',
      new: { ...gamma, status: 'busy' },
      old: { id: gamma.id },
    });
    handleWorkerChange(qc, { ...base, eventType: 'DELETE', new: {}, old: { id: alpha.id } });
    const list = qc.getQueryData<Worker[]>(queryKeys.workers())!;
    expect(list.map((w) => [w.name, w.status])).toEqual([
      ['alpha', 'idle'],
      ['beta', 'idle'],
      ['gamma', 'busy'],
    ]);
  });
  it('keeps a change that arrives while the list is fetched and its answer lacks it', async () => {
    const script = scriptedBackend();
    shared.client = script.client;
    const qc = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    const alpha = workerRow({ name: 'alpha' });
    const beta = workerRow({ name: 'beta' });
    const held = new HeldAnswer();
    script.answer('workers', held);
    const loading = qc.fetchQuery(workersQuery);
    await held.requested;
    const change: RowChange = {
      ...base,
      eventType: 'UPDATE',
      new: { ...beta, status: 'busy' },
      old: { id: beta.id },
    };
    handleWorkerChange(qc, change);
    held.answer([alpha, beta]);
    await loading;
    const list = qc.getQueryData<Worker[]>(queryKeys.workers())!;
    expect(list.map((w) => [w.name, w.status])).toEqual([
      ['alpha', 'idle'],
      ['beta', 'busy'],
    ]);
  });
});
