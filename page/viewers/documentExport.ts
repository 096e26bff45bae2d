// Where the document viewer's PDF export plugs in. The print flow (print rendering under the
// page body, the shell's print dialog, its clean-up) is installed by the print module; until
// then the export opens the browser's own print dialog for the page.
import type { ReactNode } from 'react';

export interface DocumentExport {
  /** Runs one export; `onStart` mounts the print rendering, `onEnd` removes it. */
  run(onStart: () => void, onEnd: () => void): Promise<void>;
  /** The print rendering of a document, shown while printing. */
  renderPrint(text: string): ReactNode;
}

export const documentExport: DocumentExport = {
  async run(onStart, onEnd) {
    onStart();
    try {
      window.print();
    } finally {
      onEnd();
    }
  },
  renderPrint: () => null,
};
