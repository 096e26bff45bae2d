import { describe, expect, it } from 'vitest';
import { agentRow, workerRow } from '../testing/rows';
import {
  accountLine,
  enginesInRowOrder,
  limitLabel,
  platformLine,
  sortWorkersByStatus,
  topLimit,
  usableEngines,
  usageLevel,
  workersForAgent,
} from './rules';
import type { UsageLimit } from '../data/rows';

const NOW = Date.parse('2025-06-01T12:00:00Z');
const ago = (seconds: number) => new Date(NOW - seconds * 1000).toISOString();

describe('worker sorting', () => {
  it('orders busy, idle, draining, offline with one now, then by name', () => {
    const workers = [
      workerRow({ name: 'b-idle', status: 'idle', last_heartbeat_at: ago(5) }),
      workerRow({ name: 'a-stale-busy', status: 'busy', last_heartbeat_at: ago(91) }),
      workerRow({ name: 'c-draining', status: 'draining', last_heartbeat_at: ago(5) }),
      workerRow({ name: 'd-busy', status: 'busy', last_heartbeat_at: ago(5) }),
      workerRow({ name: 'a-idle', status: 'idle', last_heartbeat_at: ago(5) }),
    ];
    expect(sortWorkersByStatus(workers, NOW).map((w) => w.name)).toEqual([
      'd-busy',
      'a-idle',
      'b-idle',
      'c-draining',
      'a-stale-busy',
    ]);
  });
});

describe('engines', () => {
  const worker = workerRow({
    engines: ['codex', 'claude-code', 'opencode'],
    engine_status: {
      codex: { subscription: { kind: 'none' } },
      'claude-code': { subscription: { kind: 'pro', label: 'Pro' } },
    },
  });

  it('drops logged-out engines from the usable ones and puts them last in rows', () => {
    expect(usableEngines(worker)).toEqual(['claude-code', 'opencode']);
    expect(enginesInRowOrder(worker)).toEqual(['claude-code', 'opencode', 'codex']);
  });
});

describe('workersForAgent', () => {
  it('keeps workers listing the agent; all workers for a custom task', () => {
    const can = workerRow({ capabilities: { builtin_agents: ['talvor'] } });
    const cannot = workerRow({ capabilities: { builtin_agents: 'talvor' } });
    const none = workerRow({ capabilities: null });
    expect(workersForAgent([can, cannot, none], agentRow().id)).toEqual([can]);
    expect(workersForAgent([can, cannot, none], null)).toHaveLength(3);
  });
});

describe('usage limits', () => {
  const limit = (id: string, used_percent: number, extra: Partial<UsageLimit> = {}) => ({
    id,
    used_percent,
    ...extra,
  });

  it.each([
    [79.9, 'default'],
    [80, 'warning'],
    [99, 'warning'],
    [100, 'error'],
    [130, 'error'],
  ] as const)('usageLevel(%s) is %s', (percent, level) => {
    expect(usageLevel(percent)).toBe(level);
  });

  it('chooses the highest limit, the first of equal ones', () => {
    expect(topLimit([limit('a', 40), limit('b', 85)])?.id).toBe('b');
    expect(topLimit([limit('a', 85), limit('b', 85)])?.id).toBe('a');
    expect(topLimit([])).toBeUndefined();
  });

  it('labels known limits by text and others by their own label', () => {
    const t = (key: string, values?: Record<string, unknown>) =>
      values ? `${key}(${JSON.stringify(values)})` : key;
    expect(limitLabel(limit('five_hour', 1), t)).toBe('workers.limitFiveHour');
    expect(limitLabel(limit('weekly_model', 1, { model: 'Opus' }), t)).toBe(
      'workers.limitWeeklyModel({"model":"Opus"})',
    );
    expect(limitLabel(limit('weekly_model', 1), t)).toBe('workers.limitWeeklyModel({"model":""})');
    expect(limitLabel(limit('daily', 1, { label: 'Daily' }), t)).toBe('Daily');
  });
});

describe('labels', () => {
  it('joins the present account fields', () => {
    const base = { worker_id: 'w', engine: 'codex' };
    expect(accountLine({ ...base, email: 'a@b.c', organization: 'Org' })).toBe('a@b.c · Org');
    expect(accountLine({ ...base, email: null, organization: 'Org' })).toBe('Org');
    expect(accountLine({ ...base, email: null, organization: null })).toBe('');
    expect(accountLine(undefined)).toBe('');
  });

  it('maps platform names and leaves out values that are not text', () => {
    expect(platformLine(workerRow({ capabilities: { os: 'macos', arch: 'aarch64' } }))).toBe(
      'macOS · arm64',
    );
    expect(platformLine(workerRow({ capabilities: { os: 'linux', arch: 7 } }))).toBe('Linux');
    expect(platformLine(workerRow({ capabilities: { os: 'plan9', arch: 'x86_64' } }))).toBe(
      'plan9 · x64',
    );
    expect(platformLine(workerRow({ capabilities: null }))).toBe('');
  });
});
