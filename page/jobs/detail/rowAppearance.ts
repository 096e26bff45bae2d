// How a timeline row looks: its rail icon, its tone and whether it is one line or a block.
import type { TimelineRow } from './timelineRows';

export type RowTone = 'neutral' | 'warning' | 'primary' | 'success' | 'alarm' | 'thought';
export type RowForm = 'line' | 'markdown' | 'thought' | 'plan' | 'text' | 'tool';

export interface RowAppearance {
  icon: string;
  tone: RowTone;
  form: RowForm;
}

const STATUS_LOOK: Record<string, { icon: string; tone: RowTone }> = {
  draft: { icon: 'document', tone: 'neutral' },
  queued: { icon: 'clock', tone: 'warning' },
  claimed: { icon: 'play', tone: 'primary' },
  running: { icon: 'play', tone: 'primary' },
  succeeded: { icon: 'check', tone: 'success' },
  failed: { icon: 'close', tone: 'alarm' },
  cancelled: { icon: 'close', tone: 'neutral' },
};

/** A tool row has failed when its result says so, or the event itself when it has no result. */
export function toolFailed(row: TimelineRow): boolean {
  return (row.result ?? row.event).payload?.status === 'failed';
}

/** A tool row is complete once a result exists (a lone result is complete by itself). */
export function toolHasResult(row: TimelineRow): boolean {
  return row.result !== undefined || row.event.kind === 'tool_result';
}

export function rowAppearance(row: TimelineRow): RowAppearance {
  const { kind } = row.event;
  switch (kind) {
    case 'status': {
      const look = STATUS_LOOK[row.event.message ?? ''] ?? STATUS_LOOK.draft!;
      return { ...look, form: 'line' };
    }
    case 'progress':
      return { icon: 'configure', tone: 'primary', form: 'line' };
    case 'agent_message':
      return { icon: 'comment-alt', tone: 'primary', form: 'markdown' };
    case 'agent_thought':
      return { icon: 'bulb', tone: 'thought', form: 'thought' };
    case 'plan':
      return { icon: 'list', tone: 'primary', form: 'plan' };
    case 'error':
      return { icon: 'error', tone: 'alarm', form: 'text' };
    case 'tool_call':
    case 'tool_result': {
      const tone: RowTone = toolFailed(row) ? 'alarm' : toolHasResult(row) ? 'success' : 'warning';
      return { icon: 'configure', tone, form: 'tool' };
    }
    default:
      return { icon: 'document', tone: 'neutral', form: 'line' };
  }
}

/** Thoughts longer than 280 characters or three lines start clamped. */
export function thoughtNeedsClamp(text: string): boolean {
  return text.length > 280 || text.split('\n').length > 3;
}

/** A tool's input or output: text as it is, anything else as JSON indented by two spaces. */
export function formatToolValue(value: unknown): string {
  if (typeof value === 'string') return value;
  return JSON.stringify(value, null, 2) ?? String(value);
}
