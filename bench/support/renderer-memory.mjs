// Resident memory of a Chromium's renderer processes (a page and its dedicated workers live in
// its renderer), read from /proc.
import { readdirSync, readFileSync } from 'node:fs';

const pids = () => readdirSync('/proc').filter((name) => /^\d+$/.test(name));

function parentOf(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(status.match(/PPid:\s+(\d+)/)?.[1]);
}

function isDescendant(pid, ancestor) {
  for (let current = pid; current > 1;) {
    if (current === ancestor) return true;
    try {
      current = parentOf(current);
    } catch {
      return false;
    }
  }
  return false;
}

/** The browser process started with this profile folder. */
export function browserProcess(profile) {
  for (const pid of pids()) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (cmd.includes(profile) && !cmd.includes('--type=')) return Number(pid);
    } catch {
      // The process ended meanwhile.
    }
  }
  throw new Error('the browser process was not found');
}

/** Resident memory of the renderer processes under a browser process, in bytes. */
export function rendererRss(browserPid) {
  let total = 0;
  for (const pid of pids()) {
    try {
      const cmd = readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!cmd.includes('--type=renderer')) continue;
      if (!isDescendant(parentOf(pid), browserPid)) continue;
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      total += Number(status.match(/VmRSS:\s+(\d+)/)?.[1] ?? 0) * 1024;
    } catch {
      // The process ended meanwhile.
    }
  }
  return total;
}
