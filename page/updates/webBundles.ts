// The web half of updating: reading the published web manifest, fetching a bundle with
// progress and handing it to the shell, which verifies, stages and switches bundles.
import { invoke, type WebUpdateStatus } from '../shell/commands';
import type { UpdateEndpoints } from './endpoints';
import type { DownloadProgress } from './state';
import { isNewer } from './versions';

export interface WebManifest {
  version: string;
  url: string;
  signature: string;
  nativeApi: number;
}

export type WebCheckResult =
  | { kind: 'none' }
  | { kind: 'available'; manifest: WebManifest }
  | { kind: 'needsApp'; version: string };

export type ProgressReport = (progress: DownloadProgress) => void;

/** A manifest is a few hundred bytes; anything far larger is not one of ours. */
export const MAX_MANIFEST_BYTES = 64 * 1024;

const NO_CACHE: RequestInit = { cache: 'no-store' };

/** A refused request, with its status for telling the user what kind of failure it was. */
function httpFailure(message: string, status: number): Error {
  return Object.assign(new Error(message), { status });
}

async function readManifest(res: Response): Promise<unknown> {
  const declared = Number(res.headers.get('content-length'));
  if (declared > MAX_MANIFEST_BYTES) {
    await res.body?.cancel();
    throw new Error('the update manifest is too large');
  }
  const bytes = await readBody(res, () => undefined, { limit: MAX_MANIFEST_BYTES });
  if (!bytes) throw new Error('the update manifest is too large');
  return JSON.parse(new TextDecoder().decode(bytes)) as unknown;
}

function asWebManifest(value: unknown): WebManifest {
  const m = value as Partial<Record<keyof WebManifest, unknown>> | null;
  if (
    typeof m !== 'object' ||
    m === null ||
    typeof m.version !== 'string' ||
    typeof m.url !== 'string' ||
    typeof m.signature !== 'string' ||
    typeof m.nativeApi !== 'number' ||
    !Number.isInteger(m.nativeApi)
  ) {
    throw new Error('the web update manifest is malformed');
  }
  return m as WebManifest;
}

export async function checkWebUpdate(
  status: WebUpdateStatus,
  endpoints: UpdateEndpoints,
): Promise<WebCheckResult> {
  const res = await fetch(endpoints.webManifest, NO_CACHE);
  // The bucket answers so when nothing has been published.
  if (res.status === 400 || res.status === 404) return { kind: 'none' };
  if (!res.ok) throw httpFailure(`update check failed (${res.status})`, res.status);
  const manifest = asWebManifest(await readManifest(res));
  const base =
    status.staged !== null && isNewer(status.staged, status.webVersion)
      ? status.staged
      : status.webVersion;
  if (!isNewer(manifest.version, base)) return { kind: 'none' };
  if (manifest.nativeApi === status.nativeApi) return { kind: 'available', manifest };
  if (manifest.nativeApi > status.nativeApi) return { kind: 'needsApp', version: manifest.version };
  return { kind: 'none' };
}

/**
 * Reads a body chunk by chunk, reporting after each chunk. With `limit`, gives null as soon as
 * more than that many bytes arrive. With `expected` (the announced length), the chunks are
 * copied into one buffer of that length as they arrive rather than joined after the last one:
 * for a bundle of tens of megabytes that join was one more pass over all of it, after the
 * download, before the shell could start. More or fewer bytes than announced still give exactly
 * the bytes received.
 */
async function readBody(
  res: Response,
  report: (received: number) => void,
  { limit = Number.POSITIVE_INFINITY, expected = null as number | null } = {},
): Promise<Uint8Array | null> {
  if (!res.body) return new Uint8Array(0);
  const reader = res.body.getReader();
  let filled = expected ? preallocated(expected) : null;
  const chunks: Uint8Array[] = [];
  let received = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    if (filled && received + value.byteLength <= filled.byteLength) {
      filled.set(value, received);
    } else {
      if (filled) chunks.push(filled.subarray(0, received));
      filled = null;
      chunks.push(value);
    }
    received += value.byteLength;
    if (received > limit) {
      await reader.cancel();
      return null;
    }
    report(received);
  }
  if (filled) return received === filled.byteLength ? filled : filled.slice(0, received);
  const bytes = new Uint8Array(received);
  let offset = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, offset);
    offset += chunk.byteLength;
  }
  return bytes;
}

/** A buffer of `length` bytes, or null when the announced length cannot be allocated. */
function preallocated(length: number): Uint8Array | null {
  try {
    return new Uint8Array(length);
  } catch {
    return null;
  }
}

export async function downloadBundle(url: string, onProgress: ProgressReport): Promise<Uint8Array> {
  const res = await fetch(url, NO_CACHE);
  if (!res.ok || !res.body) throw httpFailure(`download failed (${res.status})`, res.status);
  const total = Number(res.headers.get('content-length')) || null;
  const bytes = (await readBody(res, (downloaded) => onProgress({ downloaded, total }), {
    expected: total,
  }))!;
  if (total !== null && bytes.byteLength !== total) {
    throw new Error(`the download ended after ${bytes.byteLength} of ${total} bytes`);
  }
  return bytes;
}

/**
 * The bundle's address: an absolute http(s) address as it stands (a mirror or a CDN may serve
 * it; what the bytes are is settled by the shell, which checks their signature and version),
 * else a path relative to the bucket.
 */
export function bundleAddress(manifest: WebManifest, endpoints: UpdateEndpoints): string {
  if (/^https?:\/\//i.test(manifest.url)) return new URL(manifest.url).href;
  return `${endpoints.base}/${manifest.url.replace(/^\/+/, '')}`;
}

export async function installWebBundle(
  manifest: WebManifest,
  onProgress: ProgressReport,
  endpoints: UpdateEndpoints,
): Promise<string> {
  const bytes = await downloadBundle(bundleAddress(manifest, endpoints), onProgress);
  return invoke('web_update_install', bytes, {
    headers: {
      'x-version': manifest.version,
      'x-native-api': String(manifest.nativeApi),
      'x-signature': manifest.signature,
    },
  });
}

/** Switches to the staged bundle and reloads; a refusal leaves the page as it is. */
export async function applyWebUpdate(reload: () => void): Promise<void> {
  try {
    await invoke('web_update_apply');
  } catch {
    return;
  }
  reload();
}

/** Back to the built-in page and reload; a refusal leaves the page as it is. */
export async function resetWebUpdate(reload: () => void): Promise<void> {
  try {
    await invoke('web_update_reset');
  } catch {
    return;
  }
  reload();
}
