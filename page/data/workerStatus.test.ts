import { describe, expect, it } from 'vitest';
import { workerRow } from '../testing/rows';
import { effectiveWorkerStatus } from './workerStatus';

const NOW = Date.parse('2025-06-01T12:00:00Z');
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

describe('effectiveWorkerStatus', () => {
  it.each([
    [89, 'busy', 'busy'],
    [90, 'idle', 'idle'],
    [91, 'busy', 'offline'],
    [null, 'idle', 'offline'],
  ] as const)('heartbeat %s s ago with status %s → %s', (seconds, status, expected) => {
    const worker = workerRow({
      status,
      last_heartbeat_at: seconds === null ? null : ago(seconds),
    });
    expect(effectiveWorkerStatus(worker, NOW)).toBe(expected);
  });
});
