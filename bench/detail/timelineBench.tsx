// Measures the timeline in a real browser: mounting a timeline of many events against a plain
// list of the same rows, and one live event appended to a long live timeline. Loaded only by
// the benchmark page (bench/detail), never by the application.
import '@mantine/core/styles.css';
import { MantineProvider } from '@mantine/core';
import { flushSync } from 'react-dom';
import { createRoot, type Root } from 'react-dom/client';
import { hasText, initLocalisation, t } from '../../page/i18n/i18n';
import { formatTimeOfDay } from '../../page/i18n/format';
import type { JobEvent } from '../../page/data/rows';
import { eventKindLabel, eventRowText } from '../../page/jobs/detail/eventTexts';
import { Timeline } from '../../page/jobs/detail/Timeline';
import '../../page/jobs/detail/jobDetail.css';
import { buildTimelineRows } from '../../page/jobs/detail/timelineRows';

const KINDS = ['log', 'tool_call', 'tool_result', 'agent_thought', 'progress', 'agent_message'];

/** A run's worth of events: tool calls with their results, logs, thoughts and messages. */
export function benchEvents(count: number): JobEvent[] {
  const events: JobEvent[] = [];
  for (let i = 0; i < count; i += 1) {
    const kind = KINDS[i % KINDS.length]!;
    const call = `call-${Math.floor(i / KINDS.length)}`;
    events.push({
      id: i + 1,
      job_id: 'bench',
      kind,
      message:
        kind === 'agent_message'
          ? `Checked **part ${i}**: the hole pattern matches the drawing.`
          : kind === 'agent_thought'
            ? `Looking at layer ${i} and its dimensions before writing the report.`
            : `Step ${i}: reading drawing-${i}.dxf`,
      payload:
        kind === 'tool_call'
          ? { tool_call_id: call, tool_kind: 'read', input: { path: `drawing-${i}.dxf` } }
          : kind === 'tool_result'
            ? { tool_call_id: call, output: 'ok' }
            : null,
      created_at: new Date(Date.UTC(2025, 2, 1, 10, 0, i % 60)).toISOString(),
    });
  }
  return events;
}

function PlainList({ events }: { events: JobEvent[] }) {
  const texts = { t, exists: hasText };
  return (
    <ol>
      {buildTimelineRows(events).map((row) => (
        <li key={row.key}>
          <span>{eventKindLabel(row.event.kind, texts)}</span>
          <span>{eventRowText(row.event, texts)}</span>
          <span>{formatTimeOfDay(row.event.created_at)}</span>
        </li>
      ))}
    </ol>
  );
}

function timeRender(root: Root, container: HTMLElement, node: React.ReactNode): number {
  const start = performance.now();
  flushSync(() => root.render(node));
  void container.offsetHeight; // include style and layout
  return performance.now() - start;
}

function freshRoot(): { root: Root; container: HTMLElement } {
  const container = document.createElement('div');
  document.body.appendChild(container);
  return { root: createRoot(container), container };
}

function dispose(root: Root, container: HTMLElement) {
  root.unmount();
  container.remove();
}

export const timelineBench = {
  renderTimeline(count: number): number {
    const { root, container } = freshRoot();
    const ms = timeRender(
      root,
      container,
      <MantineProvider>
        <Timeline events={benchEvents(count)} live={false} />
      </MantineProvider>,
    );
    dispose(root, container);
    return ms;
  },
  renderPlain(count: number): number {
    const { root, container } = freshRoot();
    const ms = timeRender(root, container, <PlainList events={benchEvents(count)} />);
    dispose(root, container);
    return ms;
  },
  appendOne(count: number): number {
    const { root, container } = freshRoot();
    const events = benchEvents(count + 1);
    const view = (list: JobEvent[]) => (
      <MantineProvider>
        <Timeline events={list} live />
      </MantineProvider>
    );
    timeRender(root, container, view(events.slice(0, count)));
    const ms = timeRender(root, container, view(events));
    dispose(root, container);
    return ms;
  },
};

export function installTimelineBench(): void {
  initLocalisation();
  (window as unknown as { timelineBench: typeof timelineBench }).timelineBench = timelineBench;
}
