import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, initLocalisation } from './i18n';
import {
  effortLabel,
  formatAgo,
  errorText,
  formatBytes,
  formatDate,
  formatDateTime,
  formatDuration,
  formatRelative,
  formatTimeOfDay,
} from './format';

beforeAll(() => {
  initLocalisation();
});

describe('formatBytes', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [10240, '10 KB'],
    [1048575, '1024 KB'],
    [1048576, '1.0 MB'],
    [1073741824, '1.0 GB'],
    [5 * 1024 ** 4, '5.0 TB'],
    [2048 * 1024 ** 4, '2048 TB'],
    [null, '—'],
    [undefined, '—'],
  ])('%s gives %s', (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});

describe('formatDuration', () => {
  const start = Date.UTC(2025, 0, 1, 8, 0, 0);
  it.each([
    [3725, '1h 2m', '1小时2分'],
    [65, '1m 5s', '1分5秒'],
    [59, '59s', '59秒'],
    [3600, '1h 0m', '1小时0分'],
    [0, '0s', '0秒'],
    [-30, '0s', '0秒'],
  ])('%s s gives %s, in Chinese %s', async (seconds, en, zh) => {
    await changeLanguage('en');
    expect(formatDuration(start, start + seconds * 1000)).toBe(en);
    await changeLanguage('zh-CN');
    expect(formatDuration(start, start + seconds * 1000)).toBe(zh);
  });

  it('runs to now without an end and shows a dash without a start', async () => {
    await changeLanguage('en');
    expect(formatDuration(start, null, start + 90_500)).toBe('1m 30s');
    expect(formatDuration(null)).toBe('—');
  });
});

describe('dates in both languages', () => {
  const instant = new Date(2025, 2, 7, 9, 5, 3);

  it('formats time of day with two-digit fields', async () => {
    await changeLanguage('en');
    expect(formatTimeOfDay(instant)).toBe('09:05:03');
    await changeLanguage('zh-CN');
    expect(formatTimeOfDay(instant)).toBe('09:05:03');
  });

  it('uses the language for dates', async () => {
    await changeLanguage('en');
    expect(formatDate(instant)).toBe('03/07/2025');
    expect(formatDateTime(instant)).toBe('03/07/2025, 09:05');
    expect(formatDateTime(new Date(2025, 2, 7, 21, 5))).toBe('03/07/2025, 21:05');
    await changeLanguage('zh-CN');
    expect(formatDate(instant)).toBe('2025/03/07');
    expect(formatDateTime(instant)).toBe('2025/03/07 09:05');
    expect(formatDateTime('not a date')).toBe('—');
  });

  it('phrases relative times by unit', async () => {
    const now = Date.UTC(2025, 0, 10, 12);
    await changeLanguage('en');
    expect(formatRelative(now - 20_000, now)).toBe('20 seconds ago');
    expect(formatRelative(now, now)).toBe('now');
    expect(formatRelative(now - 5 * 60_000, now)).toBe('5 minutes ago');
    expect(formatRelative(now - 3 * 3600_000, now)).toBe('3 hours ago');
    expect(formatRelative(now - 86400_000, now)).toBe('yesterday');
    await changeLanguage('zh-CN');
    expect(formatRelative(now - 86400_000, now)).toBe('昨天');
    expect(formatRelative(undefined, now)).toBe('—');
  });

  it('never puts a moment just recorded in the future', async () => {
    const now = Date.UTC(2025, 0, 10, 12);
    await changeLanguage('zh-CN');
    expect(formatAgo(now + 2_000, now)).toBe('现在');
    expect(formatAgo(now - 120_000, now)).toBe('2分钟前');
    await changeLanguage('en');
    expect(formatAgo(now + 2_000, now)).toBe('now');
    expect(formatAgo(null, now)).toBe('—');
  });
});

describe('effortLabel', () => {
  it('prefers our text, then the given name, then the raw level', async () => {
    await changeLanguage('en');
    expect(effortLabel('xhigh')).toBe('Extra high');
    expect(effortLabel('turbo', 'Turbo mode')).toBe('Turbo mode');
    expect(effortLabel('turbo')).toBe('turbo');
    expect(effortLabel(null)).toBe('—');
  });
});

describe('errorText', () => {
  it.each([
    [new Error('boom'), 'boom'],
    [{ message: 'duplicate key', code: '23505' }, 'duplicate key'],
    ['plain', 'plain'],
    [42, '42'],
    [null, 'null'],
  ])('%j gives %s', (error, text) => {
    expect(errorText(error)).toBe(text);
  });
});
