// Shows a Markdown document from a job: decoded as strict UTF-8 or else GBK, rendered with the
// shared Markdown block in a bounded scrolling area, with the PDF export in its toolbar.
import { Button, Group } from '@mantine/core';
import { useMemo, useState } from 'react';
import { showErrorToast } from '../kit/toasts';
import { MarkdownBlock } from '../kit/MarkdownBlock';
import { useTexts } from '../i18n/useTexts';
import { decodeDocumentTextOnce } from './decodeText';
import { documentExport } from './documentExport';
import { Icon } from '../kit/icons';
import type { ViewerProps } from './viewerLoaders';
import './viewers.css';

export function DocumentViewer({ bytes, elementId, name }: ViewerProps) {
  const { t } = useTexts();
  const text = useMemo(() => decodeDocumentTextOnce(bytes), [bytes]);
  const [exporting, setExporting] = useState(false);
  const [printing, setPrinting] = useState(false);

  const exportPdf = async () => {
    setExporting(true);
    try {
      await documentExport.run(
        () => setPrinting(true),
        () => setPrinting(false),
      );
    } catch (error) {
      showErrorToast(error);
    } finally {
      setExporting(false);
    }
  };

  return (
    <div id={elementId} className="ys-document-viewer" data-name={name}>
      <Group className="ys-document-viewer__toolbar" justify="flex-end" mb="xs">
        <Button
          id={`${elementId}-pdf`}
          size="xs"
          variant="default"
          leftSection={<Icon name="pdf" size={16} />}
          loading={exporting}
          onClick={() => void exportPdf()}
        >
          {t('viewer.exportPdf')}
        </Button>
      </Group>
      <div className="ys-document-viewer__page">
        <MarkdownBlock text={text} />
      </div>
      {printing && documentExport.renderPrint(text)}
    </div>
  );
}
