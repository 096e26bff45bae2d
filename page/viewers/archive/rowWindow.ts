// Which rows of a long list of equal-height rows are near the visible part of the screen. The
// list scrolls with whatever scrolls around it (the page or a panel), so its place is read from
// the layout rather than from one scroll container.

/** Rows drawn beyond each edge of the visible part, so that scrolling rarely shows a gap. */
export const OVERSCAN_ROWS = 8;

/** Half-open range of row indexes: [start, end). */
export interface RowRange {
  start: number;
  end: number;
}

/**
 * The rows of a list (top and bottom in the viewport's coordinates) that meet the viewport
 * (0 to `viewportHeight`), widened by OVERSCAN_ROWS; `null` when none is near the viewport.
 */
export function visibleRows(
  count: number,
  rowHeight: number,
  listTop: number,
  viewportHeight: number,
): RowRange | null {
  const from = Math.max(0, -listTop);
  const to = Math.min(count * rowHeight, viewportHeight - listTop);
  if (to <= from) return null;
  return {
    start: Math.max(0, Math.floor(from / rowHeight) - OVERSCAN_ROWS),
    end: Math.min(count, Math.ceil(to / rowHeight) + OVERSCAN_ROWS),
  };
}

/** The rows drawn before the list has been placed: a screenful from the top. */
export function firstRows(count: number, rowHeight: number, viewportHeight: number): RowRange {
  return { start: 0, end: Math.min(count, Math.ceil(viewportHeight / rowHeight) + OVERSCAN_ROWS) };
}

/** The next index after `from` (before it when `step` is -1) that `wanted` accepts, or null. */
export function nextIndex(
  count: number,
  from: number,
  step: 1 | -1,
  wanted: (index: number) => boolean,
): number | null {
  for (let index = from + step; index >= 0 && index < count; index += step) {
    if (wanted(index)) return index;
  }
  return null;
}
