// Telling the user that one of their jobs has finished while they were looking elsewhere: a
// system notification through the webview's own Web Notifications (nothing leaves the machine).
// Activating it brings the window back on the job's detail.
import { isFinishedStatus } from '../data/jobStatus';
import type { Job } from '../data/rows';
import { hasText, t } from '../i18n/i18n';
import { readPreference } from '../kit/storedPreference';
import { NOTIFY_FINISHED_KEY } from '../kit/preferences';

/** Whether a change of a job is its reaching a final status (not a later change of a final job). */
export function justFinished(previous: Pick<Job, 'status'> | undefined, next: Job): boolean {
  if (!isFinishedStatus(next.status)) return false;
  return previous === undefined || !isFinishedStatus(previous.status);
}

/** Whether the user is looking elsewhere: another window has the focus, or ours is minimised. */
export function lookingElsewhere(doc: Document = document): boolean {
  return doc.visibilityState === 'hidden' || !doc.hasFocus();
}

export function finishNoticeText(job: Pick<Job, 'title' | 'status'>): {
  title: string;
  body: string;
} {
  const statusKey = `status.${job.status}`;
  return {
    title: t('job.finishedNotice', { title: job.title }),
    body: hasText(statusKey) ? t(statusKey) : job.status,
  };
}

const isFlag = (value: unknown): value is boolean => typeof value === 'boolean';

/**
 * Shows the notice when the user wants notices, is looking elsewhere and the webview allows
 * notifications (asking once if it has not been decided). `open` shows the job.
 */
export async function noticeFinishedJob(job: Job, open: (jobId: string) => void): Promise<void> {
  if (typeof Notification === 'undefined') return;
  if (!readPreference(NOTIFY_FINISHED_KEY, isFlag, true) || !lookingElsewhere()) return;
  let permission = Notification.permission;
  if (permission === 'default') permission = await Notification.requestPermission();
  if (permission !== 'granted') return;
  const { title, body } = finishNoticeText(job);
  const notice = new Notification(title, { body, tag: `corvane-job-${job.id}` });
  notice.onclick = () => {
    window.focus();
    open(job.id);
    notice.close();
  };
}
