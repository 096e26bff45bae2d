// Benchmark page: a job's file list holding one archive with its browse button, the browse tab
// that button opens, and the entry extraction of the page, driven by the runner through
// window.archiveBench. The archive's bytes are placed in the artifact-bytes cache first, as
// after a download, so listing and rendering are measured, not the transfer.
import { MantineProvider } from '@mantine/core';
import '@mantine/core/styles.css';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { useState } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { queryKeys } from '../../page/data/keys';
import type { JobArtifact } from '../../page/data/rows';
import { changeLanguage, initLocalisation } from '../../page/i18n/i18n';
import { ArtifactList, browseTab, ViewerTabPanel } from '../../page/viewers';
import { extractArchiveEntry, listArchiveEntries } from '../../page/viewers/archive/archiveClient';

initLocalisation();
await changeLanguage('en');

const archives = new Map<string, Uint8Array>();
let root: Root | null = null;

async function load(name: string): Promise<number> {
  const bytes = new Uint8Array(await (await fetch(`/fixtures/${name}`)).arrayBuffer());
  archives.set(name, bytes);
  return bytes.length;
}

/** The file list of a job with the archive, and its browse tab once the button was pressed. */
function JobFiles({ artifact }: { artifact: JobArtifact }) {
  const [browsing, setBrowsing] = useState(false);
  return (
    <>
      <ArtifactList artifacts={[artifact]} emptyText="" onBrowse={() => setBrowsing(true)} />
      {browsing && (
        <ViewerTabPanel
          tab={browseTab(artifact.id)}
          artifact={artifact}
          hidden={false}
          onOpenEntry={() => {}}
        />
      )}
    </>
  );
}

const BROWSE_BUTTON = '#browse-bench';

/** Shows the file list of a job holding the archive `name` (a fresh cache: nothing listed). */
function show(name: string): Promise<void> {
  root?.unmount();
  const container = document.getElementById('root')!;
  container.replaceChildren();
  const client = new QueryClient();
  const storagePath = `bench/${name}`;
  client.setQueryData(queryKeys.artifactBytes(storagePath), archives.get(name)!);
  const artifact = {
    id: 'bench',
    name,
    storage_path: storagePath,
    size_bytes: archives.get(name)!.length,
    created_at: '2026-01-01T00:00:00Z',
  } as JobArtifact;
  root = createRoot(container);
  root.render(
    <MantineProvider>
      <QueryClientProvider client={client}>
        <JobFiles artifact={artifact} />
      </QueryClientProvider>
    </MantineProvider>,
  );
  return new Promise((resolve) => {
    const check = () => {
      if (document.querySelector(BROWSE_BUTTON)) resolve();
      else requestAnimationFrame(check);
    };
    check();
  });
}

/** Milliseconds from the browse button's press to the listing's rows on screen. */
function press(): Promise<number> {
  const container = document.getElementById('root')!;
  const started = performance.now();
  document.querySelector<HTMLButtonElement>(BROWSE_BUTTON)!.click();
  return new Promise((resolve) => {
    const check = () => {
      if (container.querySelector('.ys-archive__row:last-child')) {
        // The rows are in the document; the time runs to the frame that paints them.
        requestAnimationFrame(() => resolve(performance.now() - started));
      } else {
        requestAnimationFrame(check);
      }
    };
    check();
  });
}

/** The summary line of the listing on screen. */
const summary = () => document.querySelector('.ys-archive__summary')?.textContent ?? null;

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

(window as unknown as { archiveBench: unknown }).archiveBench = {
  load,
  show,
  press,
  summary,
  list,
  extract,
};
document.body.dataset.ready = 'true';
