// Finding the processes a test started, by an entry of their environment.
import { readFileSync, readdirSync } from 'node:fs';

/**
 * Pids of the processes whose environment holds `entry` (NAME=value) and that `accept` takes.
 * Processes that end while being looked at, or that are not ours to read, are skipped.
 */
export function processesWithEnv(
  entry: string,
  accept: (pid: number) => boolean = () => true,
): number[] {
  const pids: number[] = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const pid = Number(name);
    try {
      if (!readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(entry)) continue;
      if (accept(pid)) pids.push(pid);
    } catch {
      // gone, or not ours
    }
  }
  return pids;
}
