import { describe, expect, it } from 'vitest';
import { event } from './testing/events';
import { buildTimelineRows } from './timelineRows';
import { rowAppearance } from './rowAppearance';

const call = (id: string, n: number) => event('tool_call', 'Read', { tool_call_id: id }, n);
const result = (id: string, n: number, status?: string) =>
  event('tool_result', null, { tool_call_id: id, ...(status ? { status } : {}) }, n);

function shape(events: Parameters<typeof buildTimelineRows>[0]) {
  return buildTimelineRows(events).map((row) => [row.event.id, row.result?.id ?? null]);
}

describe('timeline rows', () => {
  it('pairs a call with its newest result and keeps every other event as its own row', () => {
    const events = [
      event('status', 'running', null, 1),
      call('a', 2),
      event('log', 'hello', null, 3),
      result('a', 4, 'failed'),
      result('a', 5),
      call('b', 6),
    ];
    expect(shape(events)).toEqual([
      [1, null],
      [2, 5],
      [3, null],
      [6, null],
    ]);
  });

  it('shows a result whose call is not in the list as a row of its own', () => {
    expect(shape([result('gone', 1), call('a', 2), result('a', 3)])).toEqual([
      [1, null],
      [2, 3],
    ]);
  });

  it('turns a call row from warning to success when its result arrives, without a new row', () => {
    const before = buildTimelineRows([call('a', 1)]);
    const after = buildTimelineRows([call('a', 1), result('a', 2)]);
    expect(before.map(rowAppearance).map((look) => look.tone)).toEqual(['warning']);
    expect(after.map(rowAppearance).map((look) => look.tone)).toEqual(['success']);
    expect(after.map((row) => row.key)).toEqual(before.map((row) => row.key));
  });

  it.each([
    ['failed result', [call('a', 1), result('a', 2, 'failed')], 'alarm'],
    ['lone result', [result('x', 1)], 'success'],
    ['lone failed result', [result('x', 1, 'failed')], 'alarm'],
    ['call without id', [event('tool_call', 'Bash', null, 1)], 'warning'],
  ])('gives a tool row its tone: %s', (_name, events, tone) => {
    expect(buildTimelineRows(events).map((row) => rowAppearance(row).tone)).toEqual([tone]);
  });

  it.each([
    ['succeeded', 'check', 'success'],
    ['failed', 'close', 'alarm'],
    ['cancelled', 'close', 'neutral'],
    ['queued', 'clock', 'warning'],
    ['something-new', 'document', 'neutral'],
  ])('shows status %s with icon %s and tone %s', (status, icon, tone) => {
    const [row] = buildTimelineRows([event('status', status)]);
    expect(rowAppearance(row!)).toMatchObject({ icon, tone, form: 'line' });
  });

  it('shows an unknown kind as a neutral one-line row', () => {
    const [row] = buildTimelineRows([event('telemetry', 'x')]);
    expect(rowAppearance(row!)).toEqual({ icon: 'document', tone: 'neutral', form: 'line' });
  });
});
