// How a download's progress is drawn: a share in percent and a caption of byte sizes.
import { formatBytes } from '../i18n/format';
import type { DownloadProgress } from './state';

export function progressPercent(progress: DownloadProgress | null): number {
  if (!progress || !progress.total) return 0;
  return Math.min(100, (progress.downloaded / progress.total) * 100);
}

export function progressCaption(progress: DownloadProgress | null): string {
  if (!progress) return '';
  const downloaded = formatBytes(progress.downloaded);
  return progress.total ? `${downloaded} / ${formatBytes(progress.total)}` : downloaded;
}
