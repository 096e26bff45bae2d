// Benchmark page: the archive browse panel and the entry extraction of the page, driven by the
// runner through window.archiveBench. The archive's bytes are placed in the artifact-bytes
// cache first, as after a download, so only listing and rendering are measured.
import { MantineProvider } from '@mantine/core';
import '@mantine/core/styles.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { createRoot, type Root } from 'react-dom/client';
import { queryKeys } from '../../page/data/keys';
import { changeLanguage, initLocalisation } from '../../page/i18n/i18n';
import ArchiveBrowser from '../../page/viewers/archive/ArchiveBrowser';
import { extractArchiveEntry, listArchiveEntries } from '../../page/viewers/archive/archiveClient';
import type { JobArtifact } from '../../page/data/rows';

initLocalisation();
await changeLanguage('en');

const archives = new Map<string, Uint8Array>();
let root: Root | null = null;

async function load(name: string): Promise<number> {
  const bytes = new Uint8Array(await (await fetch(`/fixtures/${name}`)).arrayBuffer());
  archives.set(name, bytes);
  return bytes.length;
}

/** Milliseconds from the browse panel's mount to its rendered listing. */
function browse(name: string): Promise<number> {
  root?.unmount();
  const container = document.getElementById('root')!;
  container.replaceChildren();
  const client = new QueryClient();
  const storagePath = `bench/${name}`;
  client.setQueryData(queryKeys.artifactBytes(storagePath), archives.get(name)!);
  const artifact = { id: 'bench', name, storage_path: storagePath } as JobArtifact;
  const started = performance.now();
  root = createRoot(container);
  root.render(
    <MantineProvider>
      <QueryClientProvider client={client}>
        <ArchiveBrowser artifact={artifact} elementId="archive-bench" onOpenEntry={() => {}} />
      </QueryClientProvider>
    </MantineProvider>,
  );
  return new Promise((resolve) => {
    const check = () => {
      if (container.querySelector('.ys-archive__row:last-child')) {
        resolve(performance.now() - started);
      } else {
        requestAnimationFrame(check);
      }
    };
    check();
  });
}

/** Milliseconds to extract one entry into bytes, and its length. */
async function extract(name: string, path: string, size: number) {
  const started = performance.now();
  const bytes = await extractArchiveEntry(archives.get(name)!, name, { path, size });
  return { ms: performance.now() - started, length: bytes.length };
}

/** Milliseconds of the listing alone, without rendering. */
async function list(name: string): Promise<number> {
  const started = performance.now();
  await listArchiveEntries(archives.get(name)!, name);
  return performance.now() - started;
}

(window as unknown as { archiveBench: unknown }).archiveBench = { load, browse, list, extract };
document.body.dataset.ready = 'true';
