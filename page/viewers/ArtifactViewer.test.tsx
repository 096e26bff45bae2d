import { MantineProvider } from '@mantine/core';
import { StorageApiError } from '@supabase/storage-js';
import { act, fireEvent, render, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import { ArtifactViewer } from './ArtifactViewer';
import { reportGbk } from './fixtures/reportGbk';
import { VIEWER_LOADERS, type ViewerProps } from './viewerLoaders';

const wrap = (node: ReactNode) => render(<MantineProvider>{node}</MantineProvider>);

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

afterEach(() => vi.restoreAllMocks());

describe('artifact viewer dispatcher', () => {
  it('shows the download state, then a failure with the error text', () => {
    const { rerender } = wrap(
      <ArtifactViewer name="a.md" bytes={{ status: 'pending' }} elementId="viewer-1" />,
    );
    expect(screen.getByText('Downloading the file…')).toBeInTheDocument();
    rerender(
      <MantineProvider>
        <ArtifactViewer
          name="a.md"
          bytes={{ status: 'error', error: new StorageApiError('Object not found', 400, '404') }}
          elementId="viewer-1"
        />
      </MantineProvider>,
    );
    const bar = screen.getByRole('alert');
    expect(bar.querySelector('.ys-viewer-failed__message')?.textContent).toBe(
      'This file cannot be shown: This could not be found. It may have been deleted.',
    );
    expect(bar.querySelector('.ys-error-details')?.textContent).toBe('Object not found');
  });

  it('shows archive failures by the text of their code', () => {
    wrap(
      <ArtifactViewer
        name="a.dxf"
        bytes={{
          status: 'error',
          error: Object.assign(new Error('tooLarge'), { code: 'tooLarge' }),
        }}
        elementId="viewer-1"
      />,
    );
    expect(screen.getByRole('alert').textContent).toBe(
      'This file cannot be shown: the file is too large to view here; download it instead',
    );
  });

  it('renders a GBK Markdown document with its export button', () => {
    const bom = new Uint8Array([0xef, 0xbb, 0xbf, ...new TextEncoder().encode('# Title\n\nbody')]);
    const { container, rerender } = wrap(
      <ArtifactViewer
        name="docs/gbk.md"
        bytes={{ status: 'success', data: reportGbk }}
        elementId="viewer-7"
      />,
    );
    expect(container.querySelector('#viewer-7 h1')?.textContent).toBe('设计报告');
    expect(container.querySelector('#viewer-7-pdf')?.textContent).toBe('Export PDF');
    rerender(
      <MantineProvider>
        <ArtifactViewer name="b.md" bytes={{ status: 'success', data: bom }} elementId="viewer-7" />
      </MantineProvider>,
    );
    expect(container.querySelector('#viewer-7 h1')?.textContent).toBe('Title');
  });

  it('loads a heavy viewer on first use and retries it after a failure', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let broken = true;
    function StepStub({ bytes, elementId, name }: ViewerProps) {
      if (broken) throw new Error('WebGL is not available');
      return (
        <div id={elementId}>
          {name}: {bytes.length} bytes
        </div>
      );
    }
    VIEWER_LOADERS.step = async () => ({ default: StepStub });
    try {
      const { container } = wrap(
        <ArtifactViewer
          name="parts/Model.STP"
          bytes={{ status: 'success', data: new Uint8Array(5) }}
          elementId="viewer-3"
        />,
      );
      expect(screen.getByText('Starting the viewer…')).toBeInTheDocument();
      const failed = await screen.findByRole('alert');
      expect(failed.textContent).toContain('WebGL is not available');
      broken = false;
      await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Retry' })));
      expect(container.querySelector('#viewer-3')?.textContent).toBe('Model.STP: 5 bytes');
    } finally {
      VIEWER_LOADERS.step = null;
    }
  });
  it('imports a viewer module again on Retry after its load failed', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    let loads = 0;
    VIEWER_LOADERS.dxf = async () => {
      loads += 1;
      if (loads === 1) throw new Error('Failed to fetch dynamically imported module');
      return { default: ({ elementId, name }: ViewerProps) => <div id={elementId}>{name}</div> };
    };
    try {
      const { container } = wrap(
        <ArtifactViewer
          name="plans/floor.dxf"
          bytes={{ status: 'success', data: new Uint8Array(3) }}
          elementId="viewer-4"
        />,
      );
      const failed = await screen.findByRole('alert');
      expect(failed.textContent).toContain('Failed to fetch dynamically imported module');
      await act(async () => fireEvent.click(screen.getByRole('button', { name: 'Retry' })));
      expect(await screen.findByText('floor.dxf')).toBeInTheDocument();
      expect(container.querySelector('#viewer-4')).not.toBeNull();
      expect(loads).toBe(2);
    } finally {
      VIEWER_LOADERS.dxf = null;
    }
  });
});
