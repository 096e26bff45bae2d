// The print version of a document: rendered straight under the page body, outside the app's
// root, so the print styles can hide everything else. Never shown on screen.
import { useLayoutEffect, useState } from 'react';
import { createPortal } from 'react-dom';
import { MarkdownBlock } from '../../kit/MarkdownBlock';
import './print.css';

export const PRINT_ROOT_ID = 'ys-print-root';

export function PrintRendering({ text }: { text: string }) {
  const [root] = useState(() => {
    const element = document.createElement('div');
    element.id = PRINT_ROOT_ID;
    element.className = 'ys-print-doc';
    return element;
  });
  useLayoutEffect(() => {
    document.body.appendChild(root);
    return () => root.remove();
  }, [root]);
  return createPortal(<MarkdownBlock text={text} />, root);
}
