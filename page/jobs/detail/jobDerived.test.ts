import { describe, expect, it } from 'vitest';
import type { JobArtifact } from '../../data/rows';
import {
  defaultTab,
  effectiveTab,
  fixedTabs,
  jobHasResult,
  mayRerun,
  priorityLabelKey,
} from './jobDerived';
import { job } from './testing/events';

const output: JobArtifact = {
  id: 'a1',
  job_id: 'job-1',
  kind: 'output',
  name: 'report.md',
  storage_path: 'job-1/output/report.md',
  mime_type: null,
  size_bytes: 10,
  created_at: '2025-03-01T10:00:00Z',
};

describe('job detail rules', () => {
  it.each([
    ['custom job, user', job({ status: 'failed' }), false, false],
    ['custom job, administrator', job({ status: 'failed' }), true, true],
    ['built-in agent, user', job({ status: 'succeeded', builtin_agent: 'talvor' }), false, true],
    ['still running', job({ status: 'running', builtin_agent: 'talvor' }), true, false],
    ['draft', job({ status: 'draft' }), true, false],
  ])('may rerun: %s', (_name, row, isAdmin, expected) => {
    expect(mayRerun(row, isAdmin)).toBe(expected);
  });

  it.each([
    [job({ status: 'succeeded' }), [], false, 'timeline'],
    [job({ status: 'succeeded', result_summary: 'done' }), [], true, 'result'],
    [job({ status: 'failed', error: 'x' }), [], true, 'result'],
    [job({ status: 'succeeded' }), [output], true, 'result'],
    [job({ status: 'running', result_summary: 'partial' }), [output], true, 'timeline'],
  ])('result and default tab of %#', (row, outputs, hasResult, tab) => {
    expect(jobHasResult(row, outputs)).toBe(hasResult);
    expect(defaultTab(row, outputs)).toBe(tab);
  });

  it('lists the result tab only for finished jobs and instructions only for custom jobs', () => {
    expect(fixedTabs(job({ status: 'running' }))).toEqual(['timeline', 'instructions']);
    expect(fixedTabs(job({ status: 'cancelled', builtin_agent: 'talvor' }))).toEqual([
      'result',
      'timeline',
    ]);
  });

  it('falls back to the default tab when the selected viewer tab is gone', () => {
    const done = job({ status: 'succeeded', result_summary: 'ok' });
    const open = new Set(['file:view-a1']);
    expect(effectiveTab('file:view-a1', done, [], open)).toBe('file:view-a1');
    expect(effectiveTab('file:view-zz', done, [], open)).toBe('result');
    expect(effectiveTab(null, done, [], open)).toBe('result');
    expect(effectiveTab('instructions', done, [], open)).toBe('instructions');
    expect(effectiveTab('instructions', { ...done, builtin_agent: 'talvor' }, [], open)).toBe(
      'result',
    );
  });

  it.each([
    [2, 'newJob.priorityHigh'],
    [1, 'newJob.priorityHigh'],
    [0, 'newJob.priorityNormal'],
    [-3, 'newJob.priorityLow'],
  ])('labels priority %i as %s', (priority, key) => {
    expect(priorityLabelKey(priority)).toBe(key);
  });
});
