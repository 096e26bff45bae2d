// Opens a web address outside the page: the system browser inside the shell, a new tab
// without opener or referrer in a plain browser.
import { inShell, invoke } from './bridge';
import { OPENER_COMMANDS } from './windowCommands';

export function openExternal(url: string): void {
  if (inShell) {
    void invoke(OPENER_COMMANDS.openUrl, { url }).catch((error: unknown) =>
      console.warn('could not open', url, error),
    );
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
