// Tells the shell that this web bundle started properly; a bundle on trial that never says
// so is rolled back at the next start.
import { invoke } from './commands';

export const CONFIRM_DELAY_MS = 1500;

export function scheduleStartupConfirmation(
  shell: boolean,
  delayMs: number = CONFIRM_DELAY_MS,
): () => void {
  if (!shell) return () => undefined;
  const timer = setTimeout(() => {
    invoke('web_update_confirm').catch(() => undefined);
  }, delayMs);
  return () => clearTimeout(timer);
}
