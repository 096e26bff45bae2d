// The complete bytes of a stored job file, cached per storage path for the viewers and the
// all-outputs ZIP. Never refetched while cached; dropped 10 minutes after its last user leaves.
import { queryOptions, useQuery, type QueryClient } from '@tanstack/react-query';
import { backend } from '../data/client';
import { queryKeys } from '../data/keys';
import { JOB_ARTIFACTS_BUCKET } from '../data/buckets';

export const ARTIFACT_BYTES_RETENTION_MS = 600000;

/** Downloads a stored job file with the signed-in user's credentials. */
export async function downloadStoredFile(storagePath: string): Promise<Blob> {
  const { data, error } = await backend().storage.from(JOB_ARTIFACTS_BUCKET).download(storagePath);
  if (error) throw error;
  return data;
}

export async function fetchArtifactBytes(storagePath: string): Promise<Uint8Array> {
  const blob = await downloadStoredFile(storagePath);
  return new Uint8Array(await blob.arrayBuffer());
}

const built = new Map<string, ReturnType<typeof buildArtifactBytesQuery>>();

function buildArtifactBytesQuery(storagePath: string) {
  return queryOptions({
    queryKey: queryKeys.artifactBytes(storagePath),
    queryFn: () => fetchArtifactBytes(storagePath),
    staleTime: Infinity,
    gcTime: ARTIFACT_BYTES_RETENTION_MS,
    refetchOnWindowFocus: false,
  });
}

export function artifactBytesQuery(storagePath: string) {
  let options = built.get(storagePath);
  if (!options) {
    options = buildArtifactBytesQuery(storagePath);
    built.set(storagePath, options);
  }
  return options;
}

export function useArtifactBytes(storagePath: string) {
  return useQuery(artifactBytesQuery(storagePath));
}

/** The bytes from the cache, downloading them only when they are not cached. */
export function ensureArtifactBytes(
  queryClient: QueryClient,
  storagePath: string,
): Promise<Uint8Array> {
  return queryClient.fetchQuery(artifactBytesQuery(storagePath));
}
