// How a timeline row looks: its rail icon, its tone and whether it is one line or a block.
// A status change looks as the status table says; the other kinds are listed here.
import type { IconName } from '../../kit/icons';
import { statusAppearance, type TimelineTone } from '../../kit/statusAppearance';
import type { TimelineRow } from './timelineRows';

export type RowTone = TimelineTone | 'thought';
export type RowForm = 'line' | 'markdown' | 'thought' | 'plan' | 'text' | 'tool';

export interface RowAppearance {
  icon: IconName;
  tone: RowTone;
  form: RowForm;
}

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
      const { icon, tone } = statusAppearance(row.event.message ?? '').timeline;
      return { icon, tone, form: 'line' };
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
