// Reads a large asset of the page as bytes. Inside the Linux shell a response of the page
// origin reaches the page in small pieces, so the shell offers a hand-over instead: its
// web-process extension defines `__corvanePageAsset` on the page origin's main frame, and the
// shell answers with the whole file, read into one ArrayBuffer of the page's. That buffer cannot
// be transferred (the engine refuses buffers its native side has written): to post the bytes to
// a worker with a transfer list, transfer a copy. Elsewhere (the browser, other shells) the
// asset is fetched. Small assets need none of this: fetch them.

/** read(path, done): `path` is the URL path of an asset of the page's own origin. */
type AssetHandOver = (
  path: string,
  done: (status: number, result: ArrayBuffer | string) => void,
) => void;

declare global {
  interface Window {
    __corvanePageAsset?: AssetHandOver;
  }
}

/** The asset could not be read: `status` is the HTTP status of the answer (404 when missing). */
export class PageAssetError extends Error {
  constructor(
    readonly url: string,
    readonly status: number,
  ) {
    super(`${url}: ${status}`);
    this.name = 'PageAssetError';
  }
}

function sameOrigin(url: URL): boolean {
  // Compared part by part: the origin of a custom scheme's URL may read "null".
  return url.protocol === window.location.protocol && url.host === window.location.host;
}

/**
 * The bytes of the asset at `url` (relative to the page), whichever way the host offers; a new
 * buffer on each call, which may not be transferable (see above).
 */
export async function loadPageAsset(url: string | URL): Promise<ArrayBuffer> {
  const target = new URL(url, window.location.href);
  const handOver = window.__corvanePageAsset;
  if (typeof handOver === 'function' && sameOrigin(target)) {
    return new Promise<ArrayBuffer>((resolve, reject) => {
      handOver(target.pathname, (status, result) => {
        if (status === 200 && result instanceof ArrayBuffer) resolve(result);
        else reject(new PageAssetError(target.href, status === 200 ? 500 : status));
      });
    });
  }
  const response = await fetch(target);
  if (!response.ok) throw new PageAssetError(target.href, response.status);
  return response.arrayBuffer();
}
