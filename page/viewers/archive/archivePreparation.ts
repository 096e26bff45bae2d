// Readies archive browsing while a job that lists an archive is on screen, so that the first
// listing of a session does not also wait for the browse panel's code, the compilation of
// libarchive and the engine's first compilation of the reader's functions: the panel's code is
// loaded, the module compiled, and a small ZIP made here is listed once in a worker of its own.
// It runs once per page; a failure only leaves that work to the first real listing.
//
// The listing of an archive the user asked to browse starts at the press itself, while the tab
// and its panel are still being drawn; the panel then finds it under way in the cache.
import type { QueryClient } from '@tanstack/react-query';
import { zipSync } from 'fflate';
import { listArchive } from './archiveClient';
import { ARCHIVE_PANEL_LOADERS } from './archivePanels';
import { archiveEntriesQuery } from './archiveQueries';
import { compiledLibarchive } from './archiveWasm';

/** Enough entries, in folders, to run every step of a ZIP listing more than once. */
const WARM_UP_FILES = 32;

function warmUpArchive(): Uint8Array {
  const files: Record<string, Uint8Array> = {};
  for (let i = 0; i < WARM_UP_FILES; i += 1) files[`folder/${i}/file ${i}.md`] = new Uint8Array();
  return zipSync(files, { level: 0 });
}

let prepared: Promise<void> | undefined;
/** Set at the first press of a browse button: from then on the real listing warms the engine. */
let browsingStarted = false;

export function prepareArchiveBrowsing(): Promise<void> {
  prepared ??= (async () => {
    await ARCHIVE_PANEL_LOADERS.browser?.();
    await compiledLibarchive();
    // Once the user asked for a listing, a warm-up would only compete with it.
    if (!browsingStarted) await listArchive(warmUpArchive(), 'warm-up.zip');
  })().catch(() => undefined);
  return prepared;
}

/** Starts the listing of the archive at `storagePath` unless it is cached or under way. */
export function startArchiveListing(queryClient: QueryClient, storagePath: string): void {
  browsingStarted = true;
  void queryClient.prefetchQuery(archiveEntriesQuery(queryClient, storagePath));
}
