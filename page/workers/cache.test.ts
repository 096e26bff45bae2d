import { QueryClient } from '@tanstack/react-query';
import { describe, expect, it } from 'vitest';
import { queryKeys } from '../data/keys';
import { workerRow } from '../testing/rows';
import type { Worker } from '../data/rows';
import { handleWorkerChange } from './cache';

describe('live worker changes', () => {
  it('replaces by id, inserts a new worker in name order and ignores deletes', () => {
    const qc = new QueryClient();
    const alpha = workerRow({ name: 'alpha' });
    const gamma = workerRow({ name: 'gamma' });
    qc.setQueryData(queryKeys.workers(), [alpha, gamma]);
    const base = {
      schema: 'public',
      table: 'workers',
      commit_timestamp: '',
      errors: [] as string[],
    };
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
});
