import { describe, expect, it, vi } from 'vitest';
import { watchRejoins, type ChannelStatus } from './channels';

describe('channel re-joins', () => {
  it.each<[string, ChannelStatus[], number]>([
    ['the first join', ['SUBSCRIBED'], 0],
    ['a join after an error', ['SUBSCRIBED', 'CHANNEL_ERROR', 'SUBSCRIBED'], 1],
    ['a join after a timeout', ['SUBSCRIBED', 'TIMED_OUT', 'SUBSCRIBED'], 1],
    ['a join after a close', ['SUBSCRIBED', 'CLOSED', 'SUBSCRIBED'], 1],
    ['a first join that failed before', ['TIMED_OUT', 'CHANNEL_ERROR', 'SUBSCRIBED'], 1],
    [
      'several errors before one re-join',
      ['SUBSCRIBED', 'CHANNEL_ERROR', 'CHANNEL_ERROR', 'SUBSCRIBED'],
      1,
    ],
    [
      'two drops, each followed by a join',
      ['SUBSCRIBED', 'CHANNEL_ERROR', 'SUBSCRIBED', 'CLOSED', 'SUBSCRIBED'],
      2,
    ],
    ['a repeated join without a drop', ['SUBSCRIBED', 'SUBSCRIBED'], 0],
    ['a drop not yet followed by a join', ['SUBSCRIBED', 'CHANNEL_ERROR'], 0],
  ])('%s', (_, statuses, rejoins) => {
    const rejoined = vi.fn();
    const report = watchRejoins(rejoined);
    for (const status of statuses) report(status);
    expect(rejoined).toHaveBeenCalledTimes(rejoins);
  });
});
