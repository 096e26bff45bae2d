import { describe, expect, it, vi } from 'vitest';
import { watchJoins, type ChannelStatus } from './channels';

describe('channel joins', () => {
  it.each<[string, ChannelStatus[], number]>([
    ['the first join', ['SUBSCRIBED'], 1],
    ['a join after an error', ['SUBSCRIBED', 'CHANNEL_ERROR', 'SUBSCRIBED'], 2],
    ['a join after a timeout', ['SUBSCRIBED', 'TIMED_OUT', 'SUBSCRIBED'], 2],
    ['a join after a close', ['SUBSCRIBED', 'CLOSED', 'SUBSCRIBED'], 2],
    ['a first join that failed before', ['TIMED_OUT', 'CHANNEL_ERROR', 'SUBSCRIBED'], 1],
    [
      'several errors before one re-join',
      ['SUBSCRIBED', 'CHANNEL_ERROR', 'CHANNEL_ERROR', 'SUBSCRIBED'],
      2,
    ],
    [
      'two drops, each followed by a join',
      ['SUBSCRIBED', 'CHANNEL_ERROR', 'SUBSCRIBED', 'CLOSED', 'SUBSCRIBED'],
      3,
    ],
    ['a repeated report of one join', ['SUBSCRIBED', 'SUBSCRIBED'], 1],
    ['a drop not yet followed by a join', ['SUBSCRIBED', 'CHANNEL_ERROR'], 1],
    ['no join yet', ['TIMED_OUT'], 0],
  ])('%s', (_, statuses, joins) => {
    const joined = vi.fn();
    const report = watchJoins(joined);
    for (const status of statuses) report(status);
    expect(joined).toHaveBeenCalledTimes(joins);
  });
});
