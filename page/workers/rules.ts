// Rules derived from worker records, shared by the dashboard, the new-job form and the workers view.
import { effectiveWorkerStatus } from '../data/workerStatus';
import type { UsageLimit, Worker, WorkerAccount, WorkerStatus } from '../data/rows';

const STATUS_ORDER: Record<WorkerStatus, number> = { busy: 0, idle: 1, draining: 2, offline: 3 };

/** Names compare in the system's default locale, not the page language. */
const nameCollator = new Intl.Collator();

export function compareWorkerNames(a: string, b: string): number {
  return nameCollator.compare(a ?? '', b ?? '');
}

/** Worker accounts keyed by worker id, ":" and engine id. */
export type WorkerAccountMap = Record<string, WorkerAccount | undefined>;

export function workerAccountKey(workerId: string, engine: string): string {
  return `${workerId}:${engine}`;
}

/** Busy first, then idle, draining, offline; by name within a status. One "now" for the list. */
export function sortWorkersByStatus(workers: readonly Worker[], now: number): Worker[] {
  const ranked = workers.map((worker) => ({
    worker,
    rank: STATUS_ORDER[effectiveWorkerStatus(worker, now)],
  }));
  ranked.sort((a, b) => a.rank - b.rank || compareWorkerNames(a.worker.name, b.worker.name));
  return ranked.map((entry) => entry.worker);
}

export function isEngineLoggedOut(worker: Worker, engine: string): boolean {
  return worker.engine_status?.[engine]?.subscription?.kind === 'none';
}

export function usableEngines(worker: Worker): string[] {
  return (worker.engines ?? []).filter((engine) => !isEngineLoggedOut(worker, engine));
}

export function workerAgentIds(worker: Worker): string[] | null {
  const list = worker.capabilities?.builtin_agents;
  return Array.isArray(list) ? list.filter((id): id is string => typeof id === 'string') : null;
}

export function workersForAgent(workers: readonly Worker[], agentId: string | null): Worker[] {
  if (!agentId) return [...workers];
  return workers.filter((worker) => workerAgentIds(worker)?.includes(agentId) ?? false);
}

export type UsageLevel = 'error' | 'warning' | 'default';

export function usageLevel(percent: number): UsageLevel {
  if (percent >= 100) return 'error';
  if (percent >= 80) return 'warning';
  return 'default';
}

type Translate = (key: string, values?: Record<string, unknown>) => string;

export function limitLabel(limit: UsageLimit, t: Translate): string {
  switch (limit.id) {
    case 'five_hour':
      return t('workers.limitFiveHour');
    case 'weekly':
      return t('workers.limitWeekly');
    case 'weekly_model':
      return t('workers.limitWeeklyModel', { model: limit.model ?? '' });
    default:
      return limit.label ?? limit.id;
  }
}

/** The limit closest to its cap; the first of equal ones. */
export function topLimit(limits: readonly UsageLimit[]): UsageLimit | undefined {
  let top: UsageLimit | undefined;
  for (const limit of limits) {
    if (!top || limit.used_percent > top.used_percent) top = limit;
  }
  return top;
}

export function accountLine(account: WorkerAccount | undefined): string {
  if (!account) return '';
  return [account.email, account.organization].filter((part) => !!part).join(' · ');
}

const PLATFORM_LABELS: Record<string, string> = {
  macos: 'macOS',
  linux: 'Linux',
  windows: 'Windows',
  aarch64: 'arm64',
  x86_64: 'x64',
};

export function platformLine(worker: Worker): string {
  const { os, arch } = worker.capabilities ?? {};
  return [os, arch]
    .filter((value): value is string => typeof value === 'string')
    .map((value) => PLATFORM_LABELS[value] ?? value)
    .join(' · ');
}

/** Engines shown in a worker's rows: logged-in ones first, each group in listed order. */
export function enginesInRowOrder(worker: Worker): string[] {
  const engines = worker.engines ?? [];
  return [
    ...engines.filter((engine) => !isEngineLoggedOut(worker, engine)),
    ...engines.filter((engine) => isEngineLoggedOut(worker, engine)),
  ];
}
