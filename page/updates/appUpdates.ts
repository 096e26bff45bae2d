// The application half of updating: the shell checks the desktop manifest and downloads,
// verifies and starts the installer; the page only asks and relays progress.
import { createChannel } from '../shell/bridge';
import { invoke, type AppUpdateInfo, type AppUpdateProgress } from '../shell/commands';
import type { UpdateEndpoints } from './endpoints';
import type { ProgressReport } from './webBundles';

/** Null when nothing is published (the bucket answers 400 or 404) or nothing newer is offered. */
export async function checkAppUpdate(endpoints: UpdateEndpoints): Promise<AppUpdateInfo | null> {
  const head = await fetch(endpoints.desktopManifest, { method: 'HEAD', cache: 'no-store' });
  if (head.status === 400 || head.status === 404) return null;
  return invoke('app_update_check', { endpoint: endpoints.desktopManifest });
}

/** On success the shell starts the installer and the process ends, so this rarely returns. */
export async function installAppUpdate(
  onProgress: ProgressReport,
  endpoints: UpdateEndpoints,
): Promise<void> {
  let total: number | null = null;
  const channel = createChannel<AppUpdateProgress>((message) => {
    if (message.event === 'started') total = message.data?.total ?? null;
    else if (message.event === 'progress') {
      onProgress({ downloaded: message.data?.downloaded ?? 0, total });
    }
  });
  await invoke('app_update_install', { endpoint: endpoints.desktopManifest, onProgress: channel });
}

export function restartApp(): void {
  // The shell never answers: the process is replaced.
  void invoke('app_restart').catch(() => undefined);
}
