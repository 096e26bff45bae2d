// The side menu is expanded while pinned or hovered; leaving it collapses it after a short
// delay so that brushing past the edge does not make it flicker.
import { useCallback, useEffect, useRef, useState } from 'react';

export const COLLAPSE_DELAY_MS = 150;

export function useMenuExpansion(pinned: boolean) {
  const [hovered, setHovered] = useState(false);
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

  useEffect(() => cancel, []);

  return { expanded: pinned || hovered, onPointerEnter, onPointerLeave };
}
