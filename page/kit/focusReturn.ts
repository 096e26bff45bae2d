// Where the focus goes when the control that held it is disabled or taken away by its own
// action (a busy button, a row action that disappears with the row's state): browsers drop it
// on the document's body, and a keyboard user starts again from the top of the page.
import { useEffect, useRef } from 'react';

/** Focuses the target if the focus is lost (on the body); a focus moved elsewhere stays. */
export function refocusIfLost(target: HTMLElement | null | undefined): void {
  const focused = document.activeElement;
  if (target && (focused === null || focused === document.body)) target.focus();
}

/**
 * When `busy` ends, hands a lost focus to the element `target` names then (read after the
 * view has drawn the outcome, so it can depend on it).
 */
export function useFocusReturn(busy: boolean, target: () => HTMLElement | null): void {
  const wasBusy = useRef(busy);
  useEffect(() => {
    if (wasBusy.current && !busy) refocusIfLost(target());
    wasBusy.current = busy;
  }, [busy, target]);
}
