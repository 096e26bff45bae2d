// The side menu is expanded while pinned, hovered or holding keyboard focus; leaving it with
// the pointer collapses it after a short delay so that brushing past the edge does not make it
// flicker.
import { useCallback, useEffect, useRef, useState, type FocusEvent } from 'react';

export const COLLAPSE_DELAY_MS = 150;

export function useMenuExpansion(pinned: boolean) {
  const [hovered, setHovered] = useState(false);
  const [focused, setFocused] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = () => {
    if (timer.current !== null) clearTimeout(timer.current);
    timer.current = null;
  };

  const onPointerEnter = useCallback(() => {
    cancel();
    setHovered(true);
  }, []);

  const onPointerLeave = useCallback(() => {
    cancel();
    timer.current = setTimeout(() => {
      timer.current = null;
      setHovered(false);
    }, COLLAPSE_DELAY_MS);
  }, []);

  // Only focus shown for the keyboard expands the menu: a click focuses its item too, and the
  // menu must still collapse once the pointer has left.
  const onFocus = useCallback((event: FocusEvent<HTMLElement>) => {
    if (event.target instanceof Element && event.target.matches(':focus-visible')) setFocused(true);
  }, []);

  const onBlur = useCallback((event: FocusEvent<HTMLElement>) => {
    const next = event.relatedTarget;
    if (!(next instanceof Node) || !event.currentTarget.contains(next)) setFocused(false);
  }, []);

  useEffect(() => cancel, []);

  return {
    expanded: pinned || hovered || focused,
    onPointerEnter,
    onPointerLeave,
    onFocus,
    onBlur,
  };
}
