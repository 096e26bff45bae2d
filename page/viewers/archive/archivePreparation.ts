// Readies archive browsing while a job that lists an archive is on screen, so that the first
// listing of a session does not also wait for the browse panel's code and the compilation of
// libarchive: both are loaded once per page. A failure only leaves that work to the first real
// listing.
//
// The listing of an archive the user asked to browse starts at the press itself, while the tab
// and its panel are still being drawn; the panel then finds it under way in the cache.
import type { QueryClient } from '@tanstack/react-query';
import { ARCHIVE_PANEL_LOADERS } from './archivePanels';
import { archiveEntriesQuery } from './archiveQueries';
import { compiledLibarchive } from './archiveWasm';

let prepared: Promise<void> | undefined;

export function prepareArchiveBrowsing(): Promise<void> {
  prepared ??= Promise.all([ARCHIVE_PANEL_LOADERS.browser?.(), compiledLibarchive()]).then(
    () => undefined,
    () => undefined,
  );
  return prepared;
}

/** Starts the listing of the archive at `storagePath` unless it is cached or under way. */
export function startArchiveListing(queryClient: QueryClient, storagePath: string): void {
  void queryClient.prefetchQuery(archiveEntriesQuery(queryClient, storagePath));
}
