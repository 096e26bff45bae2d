// The execution timeline: one row per event (a tool call and its result share a row), on a
// rail of icons. While live, the newest node pulses, new rows are announced politely and the
// list scrolls smoothly to its end whenever the number of rows changes, unless the reader has
// scrolled up; then a button brings them back to the newest row.
import { Button } from '@mantine/core';
import { useMemo, useRef } from 'react';
import { Icon } from '../../kit/icons';
import { hasText, t } from '../../i18n/i18n';
import { useTexts } from '../../i18n/useTexts';
import type { JobEvent } from '../../data/rows';
import { eventRowText } from './eventTexts';
import { TimelineRowView } from './TimelineRowView';
import { useTailFollow } from './tailFollow';
import { buildTimelineRows } from './timelineRows';

export interface TimelineProps {
  events: readonly JobEvent[];
  live: boolean;
}

export function Timeline({ events, live }: TimelineProps) {
  const { language } = useTexts();
  const rows = useMemo(() => buildTimelineRows(events), [events]);
  const endRef = useRef<HTMLDivElement>(null);
  const count = rows.length;

  const { away, jumpToEnd } = useTailFollow(endRef, count, live);

  const last = rows[rows.length - 1];
  const announcement = live && last ? eventRowText(last.event, { t, exists: hasText }) : '';

  return (
    <div className="ys-timeline" data-live={live ? 'true' : 'false'}>
      <ol className="ys-timeline__list">
        {rows.map((row, index) => (
          <TimelineRowView
            key={row.key}
            row={row}
            live={live}
            pulsing={live && index === rows.length - 1}
            language={language}
          />
        ))}
      </ol>
      <div ref={endRef} className="ys-timeline__end" />
      {away && (
        <div className="ys-timeline__jump">
          <Button
            id="timeline-jump-latest"
            size="xs"
            radius="xl"
            leftSection={<Icon name="chevron-down" size={14} />}
            onClick={jumpToEnd}
          >
            {t('job.jumpToLatest')}
          </Button>
        </div>
      )}
      {live && (
        <div className="ys-visually-hidden" aria-live="polite" role="status">
          {announcement}
        </div>
      )}
    </div>
  );
}
