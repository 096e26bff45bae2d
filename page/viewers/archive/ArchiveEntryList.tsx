// The rows of an archive's listing. An archive may list ten thousand files, so only the rows
// near the visible part of the screen are drawn, each at its own place in a list as tall as all
// of them; the row holding the focus stays drawn wherever the list is scrolled. Tab and
// Shift+Tab move between the view buttons of the whole listing, drawn or not.
import {
  memo,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type FocusEvent,
  type KeyboardEvent,
} from 'react';
import { formatBytes } from '../../i18n/format';
import { viewerKind } from '../viewerKind';
import { MAX_VIEWED_ENTRY_BYTES, type ArchiveEntry } from './archiveTypes';
import { entryDirectory, entryFileName } from './entryPath';
import { firstRows, nextIndex, visibleRows, type RowRange } from './rowWindow';

/** The rows' height before one has been measured (the style sheet's 3.125rem at 16 px). */
const ASSUMED_ROW_HEIGHT = 50;

export interface ArchiveEntryListProps {
  entries: readonly ArchiveEntry[];
  elementId: string;
  viewLabel: string;
  onOpen: (entry: ArchiveEntry, index: number) => void;
}

export const viewButtonId = (elementId: string, index: number) => `${elementId}-view-${index}`;

const isOpenable = (entry: ArchiveEntry) =>
  viewerKind(entry.path) !== null && entry.size <= MAX_VIEWED_ENTRY_BYTES;

function rowIndexOf(target: EventTarget | null): number | null {
  const row = target instanceof Element ? target.closest('[data-entry-index]') : null;
  return row ? Number((row as HTMLElement).dataset.entryIndex) : null;
}

function sameRange(a: RowRange, b: RowRange): boolean {
  return a.start === b.start && a.end === b.end;
}

export default function ArchiveEntryList({
  entries,
  elementId,
  viewLabel,
  onOpen,
}: ArchiveEntryListProps) {
  const count = entries.length;
  const listRef = useRef<HTMLUListElement>(null);
  const [rowHeight, setRowHeight] = useState(ASSUMED_ROW_HEIGHT);
  const [range, setRange] = useState(() =>
    firstRows(count, ASSUMED_ROW_HEIGHT, window.innerHeight),
  );
  /** The row whose button holds the focus: drawn even when scrolled out of view. */
  const [focused, setFocused] = useState<number | null>(null);
  const focusWhenDrawn = useRef<number | null>(null);
  const openable = useMemo(() => entries.map(isOpenable), [entries]);

  useLayoutEffect(() => {
    const list = listRef.current;
    if (!list) return;
    const place = () => {
      const box = list.getBoundingClientRect();
      // Not laid out (a hidden tab): keep what is drawn until it is shown.
      if (box.height === 0) return;
      const measured = list.querySelector('.ys-archive__row')?.getBoundingClientRect().height;
      const height = measured || ASSUMED_ROW_HEIGHT;
      setRowHeight(height);
      const next = visibleRows(count, height, box.top, window.innerHeight);
      if (next) setRange((current) => (sameRange(current, next) ? current : next));
    };
    place();
    // Scroll events do not bubble, but a capturing listener on the window sees every one.
    const options = { capture: true, passive: true } as const;
    window.addEventListener('scroll', place, options);
    window.addEventListener('resize', place);
    const resized = new ResizeObserver(place);
    resized.observe(list);
    return () => {
      window.removeEventListener('scroll', place, options);
      window.removeEventListener('resize', place);
      resized.disconnect();
    };
  }, [count]);

  useLayoutEffect(() => {
    const index = focusWhenDrawn.current;
    if (index === null) return;
    focusWhenDrawn.current = null;
    // Focusing scrolls the button into view, and the rows around it are drawn.
    document.getElementById(viewButtonId(elementId, index))?.focus();
  }, [focused, elementId]);

  const onKeyDown = (event: KeyboardEvent<HTMLUListElement>) => {
    if (event.key !== 'Tab' || event.altKey || event.ctrlKey || event.metaKey) return;
    const from = rowIndexOf(event.target);
    if (from === null) return;
    const next = nextIndex(count, from, event.shiftKey ? -1 : 1, (index) => openable[index]!);
    // None left: the focus leaves the list as usual. One already drawn: the browser finds it.
    if (next === null || document.getElementById(viewButtonId(elementId, next))) return;
    event.preventDefault();
    focusWhenDrawn.current = next;
    setFocused(next);
  };
  const onFocus = (event: FocusEvent<HTMLUListElement>) => setFocused(rowIndexOf(event.target));
  const onBlur = (event: FocusEvent<HTMLUListElement>) => {
    if (!event.currentTarget.contains(event.relatedTarget as Node | null)) setFocused(null);
  };

  const drawn: number[] = [];
  const end = Math.min(range.end, count);
  if (focused !== null && focused < range.start && focused < count) drawn.push(focused);
  for (let index = range.start; index < end; index += 1) drawn.push(index);
  if (focused !== null && focused >= end && focused < count) drawn.push(focused);

  return (
    <ul
      ref={listRef}
      className="ys-archive__list"
      style={{ height: count * rowHeight }}
      onKeyDown={onKeyDown}
      onFocus={onFocus}
      onBlur={onBlur}
    >
      {drawn.map((index) => (
        <EntryRow
          key={entries[index]!.path}
          entry={entries[index]!}
          index={index}
          count={count}
          top={index * rowHeight}
          openable={openable[index]!}
          elementId={elementId}
          viewLabel={viewLabel}
          onOpen={onOpen}
        />
      ))}
    </ul>
  );
}

interface EntryRowProps {
  entry: ArchiveEntry;
  index: number;
  count: number;
  top: number;
  openable: boolean;
  elementId: string;
  viewLabel: string;
  onOpen: (entry: ArchiveEntry, index: number) => void;
}

// Rows stay light: plain elements, no popover per row, icons drawn by the style sheet.
const EntryRow = memo(function EntryRow({
  entry,
  index,
  count,
  top,
  openable,
  elementId,
  viewLabel,
  onOpen,
}: EntryRowProps) {
  const directory = entryDirectory(entry.path);
  return (
    <li
      className="ys-archive__row"
      data-entry-index={index}
      aria-posinset={index + 1}
      aria-setsize={count}
      style={{ top }}
    >
      <span className="ys-archive__icon ys-archive__icon--document" aria-hidden="true" />
      <div className="ys-archive__text">
        <div className="ys-archive__name" title={entry.path}>
          {entryFileName(entry.path)}
        </div>
        <div className="ys-archive__meta">
          {directory !== null && `${directory} · `}
          {formatBytes(entry.size)}
        </div>
      </div>
      {openable && (
        <button
          type="button"
          id={viewButtonId(elementId, index)}
          className="ys-archive__view"
          title={viewLabel}
          aria-label={`${viewLabel} ${entry.path}`}
          onClick={() => onOpen(entry, index)}
        >
          <span className="ys-archive__icon ys-archive__icon--eye" aria-hidden="true" />
        </button>
      )}
    </li>
  );
});
