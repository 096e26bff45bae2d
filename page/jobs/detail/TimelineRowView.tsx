// One timeline row. Rows are plain elements and memoised on their events, so that a live
// append renders only the new row and the previous last row (which stops pulsing).
import { memo, useState } from 'react';
import { DeferredMarkdown } from './DeferredMarkdown';
import { hasText, t } from '../../i18n/i18n';
import { Icon } from '../../kit/icons';
import { eventKindLabel, eventRowText } from './eventTexts';
import {
  formatToolValue,
  rowAppearance,
  thoughtNeedsClamp,
  toolFailed,
  toolHasResult,
} from './rowAppearance';
import { formatTimeOfDay } from '../../i18n/format';
import type { TimelineRow } from './timelineRows';

const texts = { t, exists: hasText };

interface RowViewProps {
  row: TimelineRow;
  live: boolean;
  pulsing: boolean;
  /** Only here so that rows redraw their texts when the language changes. */
  language: string;
}

/** Row objects are rebuilt on every change; what matters is whether their events changed. */
function sameRow(a: RowViewProps, b: RowViewProps): boolean {
  return (
    a.row.event === b.row.event &&
    a.row.result === b.row.result &&
    a.live === b.live &&
    a.pulsing === b.pulsing &&
    a.language === b.language
  );
}

export const TimelineRowView = memo(function TimelineRowView({ row, live, pulsing }: RowViewProps) {
  const look = rowAppearance(row);
  const label = eventKindLabel(row.event.kind, texts);
  const text = eventRowText(row.event, texts);
  const time = formatTimeOfDay(row.event.created_at);
  return (
    <li
      className={`ys-timeline-row ys-timeline-row--${look.tone} ys-timeline-row--${look.form}`}
      data-event-id={row.event.id}
      data-kind={row.event.kind}
      data-tone={look.tone}
    >
      <span
        className={`ys-timeline-node${pulsing ? ' ys-timeline-node--pulse' : ''}`}
        title={label}
      >
        <Icon name={look.icon} size={14} />
      </span>
      <div className="ys-timeline-row__body">
        {look.form === 'line' && (
          <div className="ys-timeline-row__line">
            <span className="ys-timeline-row__text">{text}</span>
            <span className="ys-timeline-row__time">{time}</span>
          </div>
        )}
        {look.form === 'tool' && <ToolContent row={row} text={text} time={time} live={live} />}
        {look.form !== 'line' && look.form !== 'tool' && (
          <>
            <div className="ys-timeline-row__head">
              <span className="ys-timeline-row__label">{label}</span>
              <span className="ys-timeline-row__time">{time}</span>
            </div>
            {look.form === 'markdown' && <DeferredMarkdown text={text} />}
            {look.form === 'thought' && <ThoughtText text={text} />}
            {look.form === 'plan' && <pre className="ys-timeline-row__pre">{text}</pre>}
            {look.form === 'text' && <div className="ys-timeline-row__text">{text}</div>}
          </>
        )}
      </div>
    </li>
  );
}, sameRow);

function ThoughtText({ text }: { text: string }) {
  const clampable = thoughtNeedsClamp(text);
  const [open, setOpen] = useState(false);
  return (
    <div className="ys-timeline-thought">
      <div
        className={`ys-timeline-thought__text${clampable && !open ? ' ys-timeline-thought__text--clamped' : ''}`}
      >
        {text}
      </div>
      {clampable && (
        <button
          type="button"
          className="ys-link-button ys-timeline-thought__toggle"
          onClick={() => setOpen((value) => !value)}
          aria-expanded={open}
        >
          {open ? t('event.showLess') : t('event.showMore')}
        </button>
      )}
    </div>
  );
}

/** A tool's kind as the worker names it: our text for the kinds we know, else its own name. */
function toolKindLabel(kind: string): string {
  const key = `event.toolKind.${kind}`;
  return hasText(key) ? t(key) : kind;
}

function ToolContent({
  row,
  text,
  time,
  live,
}: {
  row: TimelineRow;
  text: string;
  time: string;
  live: boolean;
}) {
  const failed = toolFailed(row);
  const done = toolHasResult(row);
  const kind = row.event.payload?.tool_kind;
  const input = row.event.kind === 'tool_call' ? row.event.payload?.input : undefined;
  const resultEvent = row.result ?? (row.event.kind === 'tool_result' ? row.event : undefined);
  const output = resultEvent?.payload?.output;
  return (
    <div className="ys-timeline-tool">
      <div className="ys-timeline-row__line">
        <span className="ys-timeline-row__text ys-ellipsis" title={text || undefined}>
          {text || t('event.tool_call')}
        </span>
        {typeof kind === 'string' && kind !== '' && (
          <span className="ys-chip ys-timeline-tool__kind" data-tool-kind={kind}>
            {toolKindLabel(kind)}
          </span>
        )}
        {!done && live && <span className="ys-spinner ys-timeline-tool__spinner" aria-hidden />}
        {failed && (
          <span className="ys-chip ys-chip--alarm ys-timeline-tool__failed">
            {t('event.toolFailed')}
          </span>
        )}
        <span className="ys-timeline-row__time">{time}</span>
      </div>
      {input !== undefined && input !== null && (
        <ToolBlock label={t('event.input')} value={input} />
      )}
      {output !== undefined && output !== null && (
        <ToolBlock label={t('event.output')} value={output} />
      )}
    </div>
  );
}

function ToolBlock({ label, value }: { label: string; value: unknown }) {
  const [open, setOpen] = useState(false);
  return (
    <div className="ys-timeline-tool__block">
      <button
        type="button"
        className="ys-link-button ys-timeline-tool__toggle"
        onClick={() => setOpen((v) => !v)}
        aria-expanded={open}
      >
        <Icon name={open ? 'chevron-down' : 'chevron-right'} size={12} />
        <span>{label}</span>
      </button>
      {open && <pre className="ys-timeline-tool__pre">{formatToolValue(value)}</pre>}
    </div>
  );
}
