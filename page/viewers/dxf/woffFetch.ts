// The drawing worker's fetch: WOFF font responses come back as OpenType, because the kit's font
// reader takes only the latter. Everything else passes through untouched.
import { woffToOpenType } from './woffToOpenType';

const WOFF_URL = /\.woff(\?.*)?$/i;

export function woffConvertingFetch(base: typeof fetch): typeof fetch {
  return async (input, init) => {
    const response = await base(input, init);
    const url = response.url || (input instanceof Request ? input.url : String(input));
    if (!response.ok || !WOFF_URL.test(url)) return response;
    const font = await woffToOpenType(new Uint8Array(await response.arrayBuffer()));
    return new Response(font as BlobPart, {
      status: response.status,
      statusText: response.statusText,
      headers: { 'content-type': 'font/otf' },
    });
  };
}
