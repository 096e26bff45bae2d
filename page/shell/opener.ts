// Opens a web address outside the page: the system browser inside the shell, a new tab
// without opener or referrer in a plain browser.
import { inShell } from './bridge';
import { invoke } from './commands';

export function openExternal(url: string): void {
  if (inShell) {
    void invoke('opener:open_url', { url }).catch((error: unknown) =>
      console.warn('could not open', url, error),
    );
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
