import { QueryClient } from '@tanstack/react-query';
import { beforeEach, describe, expect, it } from 'vitest';
import { appendArtifact, appendEvent, handleJobChange, removeJob, upsertJob } from './cache';
import { queryKeys } from '../data/keys';
import { jobRow } from '../testing/rows';
import type { Job, JobArtifact, JobEvent } from '../data/rows';

function event(id: number, jobId = 'j1'): JobEvent {
  return { id, job_id: jobId, kind: 'log', message: `e${id}`, payload: null, created_at: '' };
}

describe('job cache operations', () => {
  let qc: QueryClient;
  beforeEach(() => {
    qc = new QueryClient();
  });

  it('replaces a listed job in place and puts a new job first', () => {
    const a = jobRow({ status: 'queued' });
    const b = jobRow();
    qc.setQueryData(queryKeys.jobs('user-1'), [b, a]);
    upsertJob(qc, { ...a, status: 'running' });
    const fresh = jobRow();
    upsertJob(qc, fresh);
    const list = qc.getQueryData<Job[]>(queryKeys.jobs('user-1'))!;
    expect(list.map((j) => j.id)).toEqual([fresh.id, b.id, a.id]);
    expect(list[2]!.status).toBe('running');
    expect(qc.getQueryData<Job>(queryKeys.job(a.id))!.status).toBe('running');
  });

  it('does not create a list that has not loaded, but stores the single job', () => {
    const job = jobRow();
    upsertJob(qc, job);
    expect(qc.getQueryData(queryKeys.jobs('user-1'))).toBeUndefined();
    expect(qc.getQueryData(queryKeys.job(job.id))).toEqual(job);
  });

  it('removes a job from its owner list and drops its own query', () => {
    const a = jobRow();
    const b = jobRow();
    qc.setQueryData(queryKeys.jobs('user-1'), [a, b]);
    upsertJob(qc, a);
    removeJob(qc, a.id, 'user-1');
    expect(qc.getQueryData<Job[]>(queryKeys.jobs('user-1'))!.map((j) => j.id)).toEqual([b.id]);
    expect(qc.getQueryCache().find({ queryKey: queryKeys.job(a.id) })).toBeUndefined();
  });

  it('appends an event once, and never before its list has loaded', () => {
    appendEvent(qc, event(1));
    expect(qc.getQueryData(queryKeys.jobEvents('j1'))).toBeUndefined();
    qc.setQueryData(queryKeys.jobEvents('j1'), [event(1)]);
    appendEvent(qc, event(2));
    appendEvent(qc, event(2));
    appendEvent(qc, event(1));
    expect(qc.getQueryData<JobEvent[]>(queryKeys.jobEvents('j1'))!.map((e) => e.id)).toEqual([
      1, 2,
    ]);
  });

  it('appends an artifact to its own job only, merged by id', () => {
    const artifact = (id: string, jobId: string): JobArtifact => ({
      id,
      job_id: jobId,
      kind: 'output',
      name: 'report.md',
      storage_path: `${jobId}/output/report.md`,
      mime_type: 'text/markdown',
      size_bytes: 10,
      created_at: '',
    });
    qc.setQueryData(queryKeys.jobArtifacts('j1'), []);
    qc.setQueryData(queryKeys.jobArtifacts('j2'), []);
    appendArtifact(qc, artifact('a', 'j1'));
    appendArtifact(qc, artifact('a', 'j1'));
    expect(qc.getQueryData<JobArtifact[]>(queryKeys.jobArtifacts('j1'))).toHaveLength(1);
    expect(qc.getQueryData<JobArtifact[]>(queryKeys.jobArtifacts('j2'))).toHaveLength(0);
  });
});

describe('user channel job changes', () => {
  it('upserts inserts and updates, removes deletes by the old row id', () => {
    const qc = new QueryClient();
    const a = jobRow();
    qc.setQueryData(queryKeys.jobs('user-1'), [a]);
    const base = { schema: 'public', table: 'jobs', commit_timestamp: '', errors: [] as string[] };
    const inserted = jobRow();
    handleJobChange(qc, 'user-1', { ...base, eventType: 'INSERT', new: { ...inserted }, old: {} });
    handleJobChange(qc, 'user-1', {
      ...base,
      eventType: 'UPDATE',
      new: { ...a, status: 'cancelled' },
      old: { id: a.id },
    });
    expect(qc.getQueryData<Job[]>(queryKeys.jobs('user-1'))!.map((j) => [j.id, j.status])).toEqual([
      [inserted.id, 'queued'],
      [a.id, 'cancelled'],
    ]);
    handleJobChange(qc, 'user-1', { ...base, eventType: 'DELETE', new: {}, old: { id: a.id } });
    handleJobChange(qc, 'user-1', { ...base, eventType: 'DELETE', new: {}, old: {} });
    expect(qc.getQueryData<Job[]>(queryKeys.jobs('user-1'))!.map((j) => j.id)).toEqual([
      inserted.id,
    ]);
  });
});
