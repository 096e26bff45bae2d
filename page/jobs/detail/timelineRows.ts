// Builds the rows of a job's timeline from its events: a tool call and its result share one
// row (the newest result for a call id wins); every other event is a row of its own, and so is
// a result whose call is not in the list.
import type { JobEvent } from '../../data/rows';

export interface TimelineRow {
  /** Stable across live updates: the id of the event that opened the row. */
  key: number;
  event: JobEvent;
  /** The result paired with a `tool_call` row, when one has arrived. */
  result?: JobEvent;
}

export function toolCallId(event: JobEvent): string | null {
  const id = event.payload?.tool_call_id;
  return typeof id === 'string' && id !== '' ? id : null;
}

export function buildTimelineRows(events: readonly JobEvent[]): TimelineRow[] {
  const resultsByCall = new Map<string, JobEvent>();
  const callIds = new Set<string>();
  for (const event of events) {
    const id = toolCallId(event);
    if (id === null) continue;
    if (event.kind === 'tool_result') resultsByCall.set(id, event);
    else if (event.kind === 'tool_call') callIds.add(id);
  }

  const rows: TimelineRow[] = [];
  for (const event of events) {
    const id = toolCallId(event);
    if (event.kind === 'tool_call') {
      const result = id === null ? undefined : resultsByCall.get(id);
      rows.push(result ? { key: event.id, event, result } : { key: event.id, event });
    } else if (event.kind === 'tool_result' && id !== null && callIds.has(id)) {
      // Shown on its call's row; an older result of the same call is superseded there too.
      continue;
    } else {
      rows.push({ key: event.id, event });
    }
  }
  return rows;
}
