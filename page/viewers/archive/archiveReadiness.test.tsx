import { MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, waitFor } from '@testing-library/react';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { queryKeys } from '../../data/keys';
import type { JobArtifact } from '../../data/rows';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { ArtifactList } from '../ArtifactList';

const archive: JobArtifact = {
  id: 'a1',
  job_id: 'job-1',
  kind: 'output',
  name: 'parts.zip',
  storage_path: 'job-1/output/a1',
  mime_type: null,
  size_bytes: 22,
  created_at: '2025-03-01T10:00:00Z',
};

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

describe('browse button', () => {
  it('starts the listing at the press, before the browse tab asks for it', async () => {
    const client = new QueryClient();
    // Bytes as if downloaded already (what they hold does not matter here): no backend call.
    client.setQueryData(queryKeys.artifactBytes(archive.storage_path), new Uint8Array(22));
    const onBrowse = vi.fn();
    const { container } = render(
      <QueryClientProvider client={client}>
        <MantineProvider>
          <ArtifactList artifacts={[archive]} emptyText="" onBrowse={onBrowse} />
        </MantineProvider>
      </QueryClientProvider>,
    );
    const listing = () =>
      client.getQueryCache().find({ queryKey: queryKeys.archiveEntries(archive.storage_path) });
    expect(listing()).toBeUndefined();
    fireEvent.click(container.querySelector('#browse-a1')!);
    expect(onBrowse).toHaveBeenCalledWith(archive);
    await waitFor(() => expect(listing()).toBeDefined());
  });
});
