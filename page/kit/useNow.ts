// "Now" for views that judge heartbeats and show relative times: re-read on a short tick so a
// silent worker turns offline and relative times move on without any data change.
import { useEffect, useState } from 'react';

export const NOW_TICK_MS = 5_000;

export function useNow(tickMs: number = NOW_TICK_MS): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    const timer = setInterval(() => setNow(Date.now()), tickMs);
    return () => clearInterval(timer);
  }, [tickMs]);
  return now;
}
