// Prints a document through a print rendering mounted for the occasion: inside the desktop
// shell the shell opens its print dialog (`export_pdf`), in a browser the browser's own print.
// The rendering stays until printing ends (the page's after-print event) or 5 minutes pass.
import { inShell } from '../../shell/bridge';
import { invoke } from '../../shell/commands';

export type ExportResult = 'dialog';

export const PRINT_WAIT_LIMIT_MS = 300000;

export interface PrintPlatform {
  inShell: boolean;
  /** Asks the shell to print the page. */
  shellPrint(): Promise<unknown>;
  browserPrint(): void;
  nextFrame(): Promise<void>;
}

const defaultPlatform: PrintPlatform = {
  inShell,
  shellPrint: () => invoke('export_pdf', { path: null }),
  browserPrint: () => window.print(),
  nextFrame: () => new Promise((resolve) => requestAnimationFrame(() => resolve())),
};

export async function exportDocumentPdf(
  onStart: () => void,
  onEnd: () => void,
  platform: PrintPlatform = defaultPlatform,
): Promise<ExportResult> {
  onStart();
  // Two frames: the print rendering has been laid out before the print dialog takes the page.
  await platform.nextFrame();
  await platform.nextFrame();

  let ended = false;
  const end = () => {
    if (ended) return;
    ended = true;
    window.clearTimeout(timer);
    window.removeEventListener('afterprint', end);
    onEnd();
  };
  window.addEventListener('afterprint', end);
  const timer = window.setTimeout(end, PRINT_WAIT_LIMIT_MS);

  try {
    if (platform.inShell) {
      await platform.shellPrint();
    } else {
      platform.browserPrint();
    }
  } catch (error) {
    end();
    throw error;
  }
  return 'dialog';
}
