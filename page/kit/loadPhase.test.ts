import { describe, expect, it } from 'vitest';
import { combinedPhase, loadPhase, type LoadResult } from './loadPhase';

const result = (data: unknown, isError: boolean, isFetching: boolean): LoadResult => ({
  data,
  isError,
  isFetching,
});

describe('load phase', () => {
  it.each([
    ['first fetch under way', result(undefined, false, true), 'loading'],
    ['failed, nothing loaded', result(undefined, true, false), 'failed'],
    ['retrying after a failure', result(undefined, true, true), 'loading'],
    ['loaded and empty', result([], false, false), 'ready'],
    // A failed refetch keeps the rows it had; the refresh button reports the failure.
    ['loaded, refetch failed', result([1], true, false), 'ready'],
  ])('%s', (_case, input, phase) => {
    expect(loadPhase(input)).toBe(phase);
  });

  it('needs every query of a view: a failure outweighs a load under way', () => {
    const ready = result([], false, false);
    const loading = result(undefined, false, true);
    const failed = result(undefined, true, false);
    expect(combinedPhase([ready, loading])).toBe('loading');
    expect(combinedPhase([loading, failed])).toBe('failed');
    expect(combinedPhase([ready, ready])).toBe('ready');
  });
});
