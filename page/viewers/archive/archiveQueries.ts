// The caches of the archive browser: an archive's listing and the bytes of its entries. Both
// read the archive through the artifact-bytes cache (so browsing and viewing download it once),
// are never stale, are dropped 10 minutes after their last use and are not retried.
import { queryOptions, type QueryClient } from '@tanstack/react-query';
import { queryKeys } from '../../data/keys';
import { ensureArtifactBytes } from '../artifactBytes';
import { extractArchiveEntry, listArchive } from './archiveClient';
import { ArchiveError, MAX_VIEWED_ENTRY_BYTES, type ArchiveEntry } from './archiveTypes';

export const ARCHIVE_CACHE_RETENTION_MS = 600000;

/** The name handed to the reader: the last segment of the storage path. */
export function archiveFileName(storagePath: string): string {
  const segments = storagePath.split('/');
  return segments[segments.length - 1] ?? storagePath;
}

export function archiveEntriesQuery(queryClient: QueryClient, storagePath: string) {
  return queryOptions({
    queryKey: queryKeys.archiveEntries(storagePath),
    queryFn: async () =>
      listArchive(
        await ensureArtifactBytes(queryClient, storagePath),
        archiveFileName(storagePath),
      ),
    staleTime: Infinity,
    gcTime: ARCHIVE_CACHE_RETENTION_MS,
    retry: false,
    refetchOnWindowFocus: false,
  });
}

export function archiveEntryBytesQuery(
  queryClient: QueryClient,
  storagePath: string,
  entry: ArchiveEntry,
) {
  return queryOptions({
    queryKey: queryKeys.archiveEntryBytes(storagePath, entry.path),
    queryFn: async () => {
      // Refused before anything is downloaded or opened.
      if (entry.size > MAX_VIEWED_ENTRY_BYTES) throw new ArchiveError('tooLarge');
      const archive = await ensureArtifactBytes(queryClient, storagePath);
      return extractArchiveEntry(archive, archiveFileName(storagePath), entry);
    },
    staleTime: Infinity,
    gcTime: ARCHIVE_CACHE_RETENTION_MS,
    retry: false,
    refetchOnWindowFocus: false,
  });
}
