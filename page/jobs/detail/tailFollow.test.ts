import { describe, expect, it } from 'vitest';
import { AT_END_SLACK_PX, followTracker } from './tailFollow';

describe('following the end of the timeline', () => {
  it('stops when the reader scrolls up, not when rows arrive, and resumes at the end', () => {
    const tracker = followTracker();
    // [scrollTop, distance from the end, following afterwards]
    const steps: [number, number, boolean][] = [
      [0, 0, true], // a short list, at its end
      [0, 400, true], // rows arrived below: the position did not move, still following
      [200, 200, true], // the smooth scroll towards the end moves down
      [400, 0, true],
      [250, 150, false], // the reader scrolled up
      [250, 300, false], // more rows arrived: stays put
      [300, 250, false], // scrolling down a little is not yet the end
      [550 - AT_END_SLACK_PX, AT_END_SLACK_PX, true], // back at the end
    ];
    for (const [top, fromEnd, following] of steps) {
      expect(tracker.onScroll(top, fromEnd)).toBe(following);
    }
  });

  it('resumes on request while away from the end', () => {
    const tracker = followTracker();
    tracker.onScroll(500, 0);
    tracker.onScroll(100, 400);
    expect(tracker.following).toBe(false);
    tracker.resume();
    expect(tracker.following).toBe(true);
  });
});
