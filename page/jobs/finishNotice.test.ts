// The job-finished notice. jsdom has no Web Notifications, so a recording stand-in takes the
// place of the webview's; the decisions (whether, what, where a click leads) are ours.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import { NOTIFY_FINISHED_KEY } from '../kit/preferences';
import { jobRow } from '../testing/rows';
import { justFinished, noticeFinishedJob } from './finishNotice';

class RecordedNotification {
  static permission: NotificationPermission = 'granted';
  static requestPermission = vi.fn(async () => RecordedNotification.permission);
  static shown: RecordedNotification[] = [];
  onclick: (() => void) | null = null;
  close = vi.fn();
  constructor(
    readonly title: string,
    readonly options: NotificationOptions,
  ) {
    RecordedNotification.shown.push(this);
  }
}

let focused = false;
const job = jobRow({ id: 'j1', title: 'Bracket', status: 'succeeded' });

beforeAll(() => initLocalisation());

beforeEach(async () => {
  await changeLanguage('en');
  RecordedNotification.permission = 'granted';
  RecordedNotification.shown = [];
  vi.stubGlobal('Notification', RecordedNotification);
  focused = false;
  vi.spyOn(document, 'hasFocus').mockImplementation(() => focused);
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  localStorage.clear();
});

describe('justFinished', () => {
  it.each([
    ['running', 'succeeded', true],
    ['queued', 'cancelled', true],
    ['claimed', 'failed', true],
    [undefined, 'failed', true],
    ['succeeded', 'succeeded', false],
    ['failed', 'failed', false],
    ['queued', 'running', false],
  ] as const)('%s → %s: %s', (before, after, expected) => {
    const previous = before === undefined ? undefined : { status: before };
    expect(justFinished(previous, jobRow({ status: after }))).toBe(expected);
  });
});

describe('noticeFinishedJob', () => {
  it('announces a finished job while the window is in the background; a click opens it', async () => {
    const open = vi.fn();
    const windowFocus = vi.spyOn(window, 'focus').mockImplementation(() => undefined);
    await noticeFinishedJob(job, open);
    const [notice] = RecordedNotification.shown;
    expect(notice?.title).toBe('Job finished: Bracket');
    expect(notice?.options.body).toBe('Succeeded');

    notice?.onclick?.();
    expect(windowFocus).toHaveBeenCalled();
    expect(open).toHaveBeenCalledWith('j1');
    expect(notice?.close).toHaveBeenCalled();
  });

  it('says it in Chinese, failed and cancelled jobs alike', async () => {
    await changeLanguage('zh-CN');
    await noticeFinishedJob({ ...job, status: 'failed' }, vi.fn());
    expect(RecordedNotification.shown[0]?.title).toBe('任务已完成：Bracket');
    expect(RecordedNotification.shown[0]?.options.body).toBe('失败');
  });

  it.each([
    ['the window has the focus', () => (focused = true)],
    ['the user turned notices off', () => localStorage.setItem(NOTIFY_FINISHED_KEY, 'false')],
    ['the webview refused the permission', () => (RecordedNotification.permission = 'denied')],
  ])('stays silent when %s', async (_, arrange) => {
    arrange();
    await noticeFinishedJob(job, vi.fn());
    expect(RecordedNotification.shown).toEqual([]);
  });
});
