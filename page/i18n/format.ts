// Shared formatting of sizes, dates and durations, in the current language.
import { currentLanguage, hasText, t } from './i18n';

const MISSING = '—';
const BYTE_UNITS = ['KB', 'MB', 'GB', 'TB'] as const;

type Instant = Date | string | number | null | undefined;

// Building an Intl formatter costs far more than using one, and lists format hundreds of
// cells at a time: keep one per language and option set.
const formatters = new Map<string, Intl.DateTimeFormat | Intl.RelativeTimeFormat>();

function dateFormatter(options: Intl.DateTimeFormatOptions): Intl.DateTimeFormat {
  const language = currentLanguage();
  const key = `date|${language}|${JSON.stringify(options)}`;
  let format = formatters.get(key) as Intl.DateTimeFormat | undefined;
  if (!format) {
    format = new Intl.DateTimeFormat(language, options);
    formatters.set(key, format);
  }
  return format;
}

function relativeFormatter(): Intl.RelativeTimeFormat {
  const language = currentLanguage();
  const key = `relative|${language}`;
  let format = formatters.get(key) as Intl.RelativeTimeFormat | undefined;
  if (!format) {
    format = new Intl.RelativeTimeFormat(language, { numeric: 'auto' });
    formatters.set(key, format);
  }
  return format;
}

const TIME_OF_DAY: Intl.DateTimeFormatOptions = {
  hour: '2-digit',
  minute: '2-digit',
  second: '2-digit',
  hourCycle: 'h23',
};

function toDate(value: Instant): Date | null {
  if (value === null || value === undefined || value === '') return null;
  const date = value instanceof Date ? value : new Date(value);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** 1536 → "1.5 KB", 10240 → "10 KB", 512 → "512 B". */
export function formatBytes(bytes: number | null | undefined): string {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes)) return MISSING;
  if (bytes < 1024) return `${bytes} B`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < BYTE_UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value < 10 ? value.toFixed(1) : Math.round(value).toString()} ${BYTE_UNITS[unit]}`;
}

// One numeric form of dates per language, with a four-digit year and 24-hour times (as the
// timeline's times of day): zh-CN "2026/12/18 03:44", en "12/18/2026, 03:44".
const DATE: Intl.DateTimeFormatOptions = { year: 'numeric', month: '2-digit', day: '2-digit' };
const DATE_TIME: Intl.DateTimeFormatOptions = {
  ...DATE,
  hour: '2-digit',
  minute: '2-digit',
  hourCycle: 'h23',
};

export function formatDateTime(value: Instant): string {
  const date = toDate(value);
  if (!date) return MISSING;
  return dateFormatter(DATE_TIME).format(date);
}

export function formatDate(value: Instant): string {
  const date = toDate(value);
  if (!date) return MISSING;
  return dateFormatter(DATE).format(date);
}

export function formatTimeOfDay(value: Instant): string {
  const date = toDate(value);
  if (!date) return MISSING;
  return dateFormatter(TIME_OF_DAY).format(date);
}

export function formatRelative(value: Instant, now: number = Date.now()): string {
  const date = toDate(value);
  if (!date) return MISSING;
  const seconds = Math.round((date.getTime() - now) / 1000);
  const abs = Math.abs(seconds);
  const format = relativeFormatter();
  if (abs < 60) return format.format(seconds, 'second');
  if (abs < 3600) return format.format(Math.round(seconds / 60), 'minute');
  if (abs < 86400) return format.format(Math.round(seconds / 3600), 'hour');
  return format.format(Math.round(seconds / 86400), 'day');
}

/**
 * How long ago a moment in the past was. A moment a little ahead of `now` (another clock, or a
 * `now` taken just before the moment was recorded) counts as now, never as "in 2 seconds".
 */
export function formatAgo(value: Instant, now: number = Date.now()): string {
  const date = toDate(value);
  if (!date) return MISSING;
  return formatRelative(Math.min(date.getTime(), now), now);
}

/** Elapsed time from `start` to `end` (or now), in the language's units: "1h 2m", "1分5秒". */
export function formatDuration(start: Instant, end?: Instant, now: number = Date.now()): string {
  const from = toDate(start);
  if (!from) return MISSING;
  const to = toDate(end)?.getTime() ?? now;
  const total = Math.max(0, Math.floor((to - from.getTime()) / 1000));
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = total % 60;
  if (hours > 0) return t('common.durationHours', { hours, minutes });
  if (minutes > 0) return t('common.durationMinutes', { minutes, seconds });
  return t('common.durationSeconds', { seconds });
}

/** The label of a thinking-effort level: our text, else the caller's name, else the level. */
export function effortLabel(level: string | null | undefined, name?: string | null): string {
  if (level === null || level === undefined || level === '') return name || MISSING;
  const key = `effort.${level}`;
  if (hasText(key)) return t(key);
  return name || level;
}

/** Any thrown or returned failure as the text the user sees. */
export function errorText(error: unknown): string {
  if (error instanceof Error) return error.message;
  if (error !== null && typeof error === 'object' && 'message' in error) {
    const message = (error as { message: unknown }).message;
    if (typeof message === 'string') return message;
    return String(message);
  }
  return String(error);
}
