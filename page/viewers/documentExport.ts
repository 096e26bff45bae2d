// The document viewer's PDF export: the print flow with its print rendering under the page body.
import { createElement, type ReactNode } from 'react';
import { exportDocumentPdf } from './print/exportDocumentPdf';
import { PrintRendering } from './print/PrintRendering';

export interface DocumentExport {
  /** Runs one export; `onStart` mounts the print rendering, `onEnd` removes it. */
  run(onStart: () => void, onEnd: () => void): Promise<unknown>;
  /** The print rendering of a document, shown while printing. */
  renderPrint(text: string): ReactNode;
}

export const documentExport: DocumentExport = {
  run: (onStart, onEnd) => exportDocumentPdf(onStart, onEnd),
  renderPrint: (text) => createElement(PrintRendering, { text }),
};
