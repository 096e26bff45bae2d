// Following the end of a growing list inside a scrolling area. The list follows while the
// reader is at its end; scrolling up to read an earlier row stops the following until the
// reader returns to the end (or asks to jump there). Programmatic smooth scrolling only ever
// moves down, so it never counts as the reader leaving.
import { useCallback, useEffect, useRef, useState, type RefObject } from 'react';

/** How close to the end still counts as "at the end", in CSS pixels. */
export const AT_END_SLACK_PX = 32;

export function distanceFromEnd(scroller: Element): number {
  return scroller.scrollHeight - scroller.scrollTop - scroller.clientHeight;
}

/** The nearest ancestor that scrolls vertically, or null when only the document does. */
export function scrollParent(element: Element | null): HTMLElement | null {
  for (let node = element?.parentElement ?? null; node; node = node.parentElement) {
    const { overflowY } = getComputedStyle(node);
    if (overflowY === 'auto' || overflowY === 'scroll') return node;
  }
  return null;
}

/** The following rule on its own: fed every scroll position, answers whether to follow. */
export function followTracker() {
  let following = true;
  let lastTop = 0;
  return {
    get following() {
      return following;
    },
    onScroll(top: number, fromEnd: number) {
      if (fromEnd <= AT_END_SLACK_PX) following = true;
      else if (top < lastTop) following = false;
      lastTop = top;
      return following;
    },
    resume() {
      following = true;
    },
  };
}

function scrollToEnd(anchor: Element | null) {
  const scroller = scrollParent(anchor);
  if (scroller) scroller.scrollTo?.({ top: scroller.scrollHeight, behavior: 'smooth' });
  else anchor?.scrollIntoView?.({ behavior: 'smooth', block: 'nearest' });
}

/**
 * Keeps `anchor` (an element after the last row) in view as `count` grows while `live`.
 * `away` is true while the reader has scrolled up from the end of a live list.
 */
export function useTailFollow(anchor: RefObject<HTMLElement | null>, count: number, live: boolean) {
  const tracker = useRef(followTracker());
  const [away, setAway] = useState(false);

  useEffect(() => {
    if (!live) return;
    // Scroll events do not bubble; listening in the capture phase sees the area's own.
    const onScroll = (event: Event) => {
      const scroller = scrollParent(anchor.current);
      if (!scroller || event.target !== scroller) return;
      setAway(!tracker.current.onScroll(scroller.scrollTop, distanceFromEnd(scroller)));
    };
    document.addEventListener('scroll', onScroll, true);
    return () => document.removeEventListener('scroll', onScroll, true);
  }, [anchor, live]);

  useEffect(() => {
    if (!live || count === 0 || !tracker.current.following) return;
    scrollToEnd(anchor.current);
  }, [anchor, live, count]);

  const jumpToEnd = useCallback(() => {
    tracker.current.resume();
    setAway(false);
    scrollToEnd(anchor.current);
  }, [anchor]);

  return { away: live && away, jumpToEnd };
}
