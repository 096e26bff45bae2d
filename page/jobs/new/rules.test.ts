import { describe, expect, it } from 'vitest';
import { agentRow, workerRow } from '../../testing/rows';
import {
  addFiles,
  automaticTitle,
  chosenWorker,
  effortChoices,
  effortSent,
  engineInEffect,
  jobTitle,
  keepAcceptedFiles,
  sendBlocker,
  offeredWorkers,
  selectedAgentId,
  selectedEffort,
} from './rules';

const NOW = Date.parse('2025-06-01T12:00:00Z');
const fresh = new Date(NOW - 5000).toISOString();
const file = (name: string) => ({ name });

describe('selected agent', () => {
  const agents = [
    agentRow({ id: 'off', enabled: false }),
    agentRow({ id: 'talvor' }),
    agentRow({ id: 'second' }),
  ];
  it.each([
    ['custom', true, 'custom'],
    ['custom', false, 'talvor'],
    ['second', false, 'second'],
    ['off', false, 'talvor'],
    [null, true, 'talvor'],
  ] as const)('param %s, admin %s → %s', (param, admin, expected) => {
    expect(selectedAgentId(param, agents, admin)).toBe(expected);
  });
  it('falls back to custom for administrators and to nothing for others', () => {
    expect(selectedAgentId(null, [agentRow({ enabled: false })], true)).toBe('custom');
    expect(selectedAgentId('custom', [], false)).toBeNull();
  });
});

describe('files', () => {
  const dxfAgent = agentRow({ input_extensions: ['.dxf', '.zip'] });
  it('rejects other types by name, skips same-named files and keeps the first', () => {
    const first = { name: 'a.DXF', n: 1 };
    const result = addFiles(
      [first],
      [
        { name: 'a.DXF', n: 2 },
        { name: 'notes.txt', n: 3 },
        { name: 'b.zip', n: 4 },
      ],
      dxfAgent,
    );
    expect(result.files.map((f) => f.n)).toEqual([1, 4]);
    expect(result.rejected).toEqual(['notes.txt']);
  });
  it('accepts anything for a custom task and drops unaccepted files on an agent change', () => {
    const { files, rejected } = addFiles([], [file('x.txt'), file('y.dxf')], null);
    expect(rejected).toEqual([]);
    expect(keepAcceptedFiles(files, dxfAgent).map((f) => f.name)).toEqual(['y.dxf']);
  });
});

describe('workers and engines', () => {
  const loggedOut = workerRow({
    id: 'w-out',
    name: 'out',
    status: 'idle',
    last_heartbeat_at: fresh,
    engines: ['codex'],
    engine_status: { codex: { subscription: { kind: 'none' } } },
    capabilities: { builtin_agents: ['talvor'] },
  });
  const ready = workerRow({
    id: 'w-ready',
    name: 'ready',
    status: 'busy',
    last_heartbeat_at: fresh,
    engines: ['codex', 'claude-code'],
    engine_status: {
      'claude-code': {
        subscription: { kind: 'max', label: 'Max' },
        efforts: [
          { value: 'low', name: 'Low' },
          { value: 'turbo', name: 'Turbo' },
        ],
        effort_default: 'turbo',
      },
    },
    capabilities: { builtin_agents: ['talvor'] },
  });
  const other = workerRow({ id: 'w-other', name: 'other', capabilities: null });

  it('offers workers of the agent busy first and treats an unoffered choice as any', () => {
    const offered = offeredWorkers([loggedOut, ready, other], agentRow(), NOW);
    expect(offered.map((w) => w.id)).toEqual(['w-ready', 'w-out']);
    expect(chosenWorker('w-other', offered)).toBeNull();
    expect(chosenWorker('any', offered)).toBeNull();
    expect(chosenWorker('w-out', offered)).toBe(loggedOut);
  });

  it('keeps a usable engine pick and otherwise takes the first usable engine', () => {
    expect(engineInEffect(ready, 'claude-code')).toBe('claude-code');
    expect(engineInEffect(ready, 'gemini-cli')).toBe('codex');
    expect(engineInEffect(loggedOut, 'codex')).toBeNull();
    expect(engineInEffect(null, 'codex')).toBeNull();
  });

  it('takes effort levels from the worker, then the agent, then the defaults', () => {
    const agent = agentRow({ efforts: ['high', 'xhigh'], default_effort: 'xhigh' });
    const reported = effortChoices(ready, 'claude-code', agent);
    expect(reported).toEqual({
      options: [
        { value: 'low', name: 'Low' },
        { value: 'turbo', name: 'Turbo' },
      ],
      reportedByWorker: true,
    });
    expect(effortChoices(ready, 'codex', agent).options.map((o) => o.value)).toEqual([
      'high',
      'xhigh',
    ]);
    expect(effortChoices(ready, 'codex', null).options.map((o) => o.value)).toEqual([
      'low',
      'medium',
      'high',
      'max',
    ]);
  });

  it('selects pick, agent default, engine default, medium, then the first option', () => {
    const opts = (...values: string[]) => values.map((value) => ({ value }));
    const agent = agentRow({ default_effort: 'high' });
    expect(selectedEffort(opts('low', 'high'), 'low', agent, ready, 'claude-code')).toBe('low');
    expect(selectedEffort(opts('low', 'high'), 'max', agent, ready, 'claude-code')).toBe('high');
    expect(selectedEffort(opts('low', 'turbo'), null, agent, ready, 'claude-code')).toBe('turbo');
    expect(selectedEffort(opts('low', 'medium'), null, null, ready, 'codex')).toBe('medium');
    expect(selectedEffort(opts('x', 'y'), null, null, ready, 'codex')).toBe('x');
  });

  it('sends the agent default effort when no engine is in effect', () => {
    const agent = agentRow({ default_effort: 'high' });
    expect(effortSent(null, 'low', agent)).toBe('high');
    expect(effortSent(null, null, null)).toBeNull();
    expect(effortSent('codex', 'low', agent)).toBe('low');
  });

  it.each([
    ['custom task with title and instructions', { title: 'T', instructions: 'do' }, null],
    ['custom task with blank instructions', { title: 'T', instructions: '  ' }, 'needsTask'],
    ['custom task with blank title', { title: ' ', instructions: 'do' }, 'needsTask'],
    ['agent with a file', { agent: agentRow(), fileCount: 1 }, null],
    ['agent without files', { agent: agentRow(), fileCount: 0 }, 'needsFiles'],
    ['request running', { agent: agentRow(), fileCount: 1, busy: true }, 'busy'],
    [
      'worker without usable engine',
      { agent: agentRow(), fileCount: 0, worker: loggedOut },
      'noEngine',
    ],
    ['worker with a usable engine', { agent: agentRow(), fileCount: 1, worker: ready }, null],
  ])('what keeps it from being sent: %s', (_name, overrides, expected) => {
    const state = {
      busy: false,
      agent: null,
      worker: null,
      title: '',
      instructions: '',
      fileCount: 0,
      ...overrides,
    };
    expect(sendBlocker(state)).toBe(expected);
  });
});

describe('titles', () => {
  it('names an agent job after the agent and the first file, cut to 200', () => {
    const agent = agentRow();
    expect(automaticTitle(agent, [file('a.dxf'), file('b.dxf')], 'en')).toBe(
      'Drawing to model · a.dxf',
    );
    expect(automaticTitle(agent, [], 'en')).toBe('');
    const long = automaticTitle(agent, [file(`${'x'.repeat(300)}.dxf`)], 'zh-CN');
    expect(jobTitle('  ', agent, long)).toHaveLength(200);
    expect(jobTitle('  Mine ', agent, long)).toBe('Mine');
    expect(jobTitle(` ${'y'.repeat(250)} `, null, '')).toHaveLength(250);
  });
});
