// The figures of the size line, written in the system's locale (the runtime's default, not the
// page language): extents with at most two decimals, triangle counts with digit grouping.

export function formatSize(size: readonly number[], locale?: string): string {
  const format = new Intl.NumberFormat(locale, { maximumFractionDigits: 2 });
  return `${size.map((extent) => format.format(extent)).join(' × ')} mm`;
}

export function formatCount(count: number, locale?: string): string {
  return new Intl.NumberFormat(locale, { useGrouping: true, maximumFractionDigits: 0 }).format(
    count,
  );
}
