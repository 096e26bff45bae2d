// The new-job form's rules: which agent is selected, which files are accepted, which workers,
// engines and effort levels are offered, the automatic title and when the job may be sent.
import { localizedText } from '../../i18n/localizedText';
import { sortWorkersByStatus, usableEngines, workersForAgent } from '../../workers';
import type { BuiltinAgent, JobOptions, Worker } from '../../data/rows';

export const CUSTOM_AGENT = 'custom';
export const ANY_WORKER = 'any';
export const DEFAULT_EFFORTS = ['low', 'medium', 'high', 'max'] as const;
export const MAX_TITLE = 200;

export function enabledAgents(agents: readonly BuiltinAgent[]): BuiltinAgent[] {
  return agents.filter((agent) => agent.enabled);
}

/** The agent in effect for the `agent` parameter: an agent id, `custom`, or null for none. */
export function selectedAgentId(
  param: string | null,
  agents: readonly BuiltinAgent[],
  isAdmin: boolean,
): string | null {
  if (param === CUSTOM_AGENT && isAdmin) return CUSTOM_AGENT;
  const enabled = enabledAgents(agents);
  const match = enabled.find((agent) => agent.id === param);
  if (match) return match.id;
  if (enabled[0]) return enabled[0].id;
  return isAdmin ? CUSTOM_AGENT : null;
}

export function isFileAccepted(fileName: string, agent: BuiltinAgent | null): boolean {
  if (!agent) return true;
  const lower = fileName.toLowerCase();
  return (agent.input_extensions ?? []).some((ext) => lower.endsWith(ext.toLowerCase()));
}

/** Adds files to the list: unaccepted ones are reported by name, same-named ones skipped. */
export function addFiles<F extends { name: string }>(
  current: readonly F[],
  incoming: readonly F[],
  agent: BuiltinAgent | null,
): { files: F[]; rejected: string[] } {
  const rejected = incoming.filter((f) => !isFileAccepted(f.name, agent)).map((f) => f.name);
  const files = [...current];
  for (const file of incoming) {
    if (!isFileAccepted(file.name, agent)) continue;
    if (files.some((existing) => existing.name === file.name)) continue;
    files.push(file);
  }
  return { files, rejected };
}

export function keepAcceptedFiles<F extends { name: string }>(
  files: readonly F[],
  agent: BuiltinAgent | null,
): F[] {
  return files.filter((file) => isFileAccepted(file.name, agent));
}

/** Workers that can run the agent, busy first, then idle, draining, offline, then by name. */
export function offeredWorkers(
  workers: readonly Worker[],
  agent: BuiltinAgent | null,
  now: number,
): Worker[] {
  return sortWorkersByStatus(workersForAgent(workers, agent?.id ?? null), now);
}

/** The chosen worker, or null for `any` (also when the choice is no longer offered). */
export function chosenWorker(choice: string, offered: readonly Worker[]): Worker | null {
  if (choice === ANY_WORKER) return null;
  return offered.find((worker) => worker.id === choice) ?? null;
}

export function engineInEffect(worker: Worker | null, pick: string | null): string | null {
  if (!worker) return null;
  const engines = usableEngines(worker);
  if (pick && engines.includes(pick)) return pick;
  return engines[0] ?? null;
}

export interface EffortOption {
  value: string;
  /** The name the worker reported, used when the page has no text for the level. */
  name?: string;
}

export interface EffortChoices {
  options: EffortOption[];
  /** True when the worker reported the engine's levels itself. */
  reportedByWorker: boolean;
}

export function effortChoices(
  worker: Worker | null,
  engine: string | null,
  agent: BuiltinAgent | null,
): EffortChoices {
  const reported = (engine && worker?.engine_status?.[engine]?.efforts) || [];
  if (reported.length > 0) {
    return {
      options: reported.map((effort) => ({ value: effort.value, name: effort.name })),
      reportedByWorker: true,
    };
  }
  const agentLevels = agent?.efforts ?? [];
  const levels = agentLevels.length > 0 ? agentLevels : DEFAULT_EFFORTS;
  return { options: levels.map((value) => ({ value })), reportedByWorker: false };
}

export function selectedEffort(
  options: readonly EffortOption[],
  pick: string | null,
  agent: BuiltinAgent | null,
  worker: Worker | null,
  engine: string | null,
): string | null {
  const candidates = [
    pick,
    agent?.default_effort,
    engine ? worker?.engine_status?.[engine]?.effort_default : null,
    'medium',
  ];
  for (const candidate of candidates) {
    if (candidate && options.some((option) => option.value === candidate)) return candidate;
  }
  return options[0]?.value ?? null;
}

/** The effort written on the job: the selection with an engine, else the agent's default. */
export function effortSent(
  engine: string | null,
  selected: string | null,
  agent: BuiltinAgent | null,
): string | null {
  if (engine) return selected;
  return agent?.default_effort ?? null;
}

export function automaticTitle(
  agent: BuiltinAgent | null,
  files: readonly { name: string }[],
  language: string,
): string {
  const first = files[0];
  if (!agent || !first) return '';
  return `${localizedText(agent.name, language)} · ${first.name}`;
}

export interface SendState {
  busy: boolean;
  agent: BuiltinAgent | null;
  worker: Worker | null;
  title: string;
  instructions: string;
  fileCount: number;
}

/** What keeps the form from being sent, so the form can say it; null when it may be sent. */
export type SendBlocker = 'busy' | 'noEngine' | 'needsFiles' | 'needsTask';

export function sendBlocker(state: SendState): SendBlocker | null {
  if (state.busy) return 'busy';
  if (state.worker && usableEngines(state.worker).length === 0) return 'noEngine';
  if (state.agent) return state.fileCount > 0 ? null : 'needsFiles';
  return state.title.trim() !== '' && state.instructions.trim() !== '' ? null : 'needsTask';
}

export function jobTitle(title: string, agent: BuiltinAgent | null, automatic: string): string {
  if (!agent) return title.trim();
  return (title.trim() || automatic).slice(0, MAX_TITLE);
}

export function jobOptions(
  effort: string | null,
  agent: BuiltinAgent | null,
  reportLocale: 'zh-CN' | 'en',
): JobOptions {
  const options: JobOptions = {};
  if (effort) options.effort = effort;
  if (agent) options.locale = reportLocale;
  return options;
}

export function parsePriority(value: string | null): number {
  const parsed = Number.parseInt(value ?? '', 10);
  return Number.isNaN(parsed) ? 0 : parsed;
}
