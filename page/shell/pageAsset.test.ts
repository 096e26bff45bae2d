import { afterEach, describe, expect, it, vi } from 'vitest';
import { loadPageAsset, PageAssetError } from './pageAsset';

const here = window.location;

afterEach(() => {
  delete window.__corvanePageAsset;
  vi.unstubAllGlobals();
});

function stubFetch(status: number, bytes: number[]) {
  const fetched = vi.fn(async () => new Response(new Uint8Array(bytes), { status }));
  vi.stubGlobal('fetch', fetched);
  return fetched;
}

describe('loading a page asset', () => {
  it('takes the shell’s hand-over for the page’s own assets, by URL path', async () => {
    const fetched = stubFetch(200, []);
    const buffer = new Uint8Array([7, 8, 9]).buffer;
    const read = vi.fn((_path: string, done: (s: number, r: ArrayBuffer | string) => void) =>
      done(200, buffer),
    );
    window.__corvanePageAsset = read;
    await expect(loadPageAsset('assets/model%20a.wasm?v=1')).resolves.toBe(buffer);
    expect(read).toHaveBeenCalledWith(
      new URL('assets/model%20a.wasm', here.href).pathname,
      expect.any(Function),
    );
    expect(fetched).not.toHaveBeenCalled();
  });

  it.each([
    [404, 'not found'],
    [403, 'forbidden'],
    [200, 'an answer that is not bytes'],
  ])('turns a hand-over answer of %i (%s) into a failure', async (status, text) => {
    window.__corvanePageAsset = (_path, done) => done(status, text);
    const failure = loadPageAsset('/missing.bin');
    await expect(failure).rejects.toBeInstanceOf(PageAssetError);
    await expect(failure).rejects.toMatchObject({ status: status === 200 ? 500 : status });
  });

  it('fetches without a hand-over, or for another origin, failing alike on an error status', async () => {
    const fetched = stubFetch(200, [1, 2]);
    expect([...new Uint8Array(await loadPageAsset('/a.bin'))]).toEqual([1, 2]);
    const read = vi.fn();
    window.__corvanePageAsset = read;
    await loadPageAsset('https://elsewhere.example/a.bin');
    expect(read).not.toHaveBeenCalled();
    expect(fetched).toHaveBeenCalledTimes(2);

    stubFetch(404, []);
    delete window.__corvanePageAsset;
    await expect(loadPageAsset('/gone.bin')).rejects.toMatchObject({ status: 404 });
  });
});
