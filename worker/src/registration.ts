// What the worker reports about itself in its `workers` row.
import os from 'node:os';
import type { TablesInsert, TablesUpdate } from '../../backend/supabase/database.types.ts';

export const WORKER_VERSION = '0.2.2';

export type WorkerState = 'idle' | 'busy' | 'draining' | 'offline';

const PLATFORM_NAMES: Record<string, string> = {
  darwin: 'macos',
  win32: 'windows',
  linux: 'linux',
};
const ARCH_NAMES: Record<string, string> = { x64: 'x86_64', arm64: 'aarch64' };

/** The demo engines: one signed in with usage figures, one logged out. */
export function engineReport(
  now: Date,
  usedPercent: number,
): Required<Pick<TablesUpdate<'workers'>, 'engines' | 'engine_status'>> {
  const inHours = (hours: number) => new Date(now.getTime() + hours * 3_600_000).toISOString();
  return {
    engines: ['claude-code', 'codex'],
    engine_status: {
      'claude-code': {
        subscription: { kind: 'max', label: 'Max (demo)' },
        limits: [
          { id: 'five_hour', used_percent: usedPercent, resets_at: inHours(3) },
          { id: 'weekly', used_percent: Math.round(usedPercent / 3), resets_at: inHours(96) },
        ],
        checked_at: now.toISOString(),
        efforts: [
          { value: 'low', name: 'Low' },
          { value: 'medium', name: 'Medium' },
          { value: 'high', name: 'High' },
          { value: 'max', name: 'Max' },
        ],
        effort_default: 'medium',
      },
      codex: {
        subscription: { kind: 'none', label: '' },
        limits: [],
        checked_at: now.toISOString(),
      },
    },
  };
}

export function registrationRow(
  workerId: string,
  name: string,
  builtinAgents: string[],
  now: Date,
  usedPercent: number,
): TablesInsert<'workers'> {
  const status: WorkerState = 'idle';
  return {
    id: workerId,
    name,
    status,
    last_heartbeat_at: now.toISOString(),
    version: WORKER_VERSION,
    capabilities: {
      os: PLATFORM_NAMES[os.platform()] ?? os.platform(),
      arch: ARCH_NAMES[os.arch()] ?? os.arch(),
      builtin_agents: builtinAgents,
    },
    current_job_id: null,
    ...engineReport(now, usedPercent),
  };
}
