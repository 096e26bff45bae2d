import type { Rollup } from 'vite';
import { describe, expect, it } from 'vitest';
import { emittedFiles, withPreloads } from './fontPreloadPlugin';

const asset = (fileName: string, originalFileNames: string[]) =>
  ({ type: 'asset', fileName, originalFileNames, source: '' }) as unknown as Rollup.OutputAsset;

describe('font preloads in the host document', () => {
  it('come after the base element, which their relative addresses resolve against', () => {
    const html =
      '<html><head><meta charset="UTF-8" /><base href="/" /><title>t</title></head></html>';
    const out = withPreloads(html, ['assets/a.woff2']);
    expect(out).toBe(
      '<html><head><meta charset="UTF-8" /><base href="/" />' +
        '<link rel="preload" as="font" type="font/woff2" crossorigin href="./assets/a.woff2" />' +
        '<title>t</title></head></html>',
    );
    expect(withPreloads('<head><title>t</title></head>', ['b.woff2'])).toMatch(
      /^<head><link [^>]*href="\.\/b\.woff2" \/><title>/,
    );
  });

  it('name the emitted file of each source, and fail on one the build did not emit', () => {
    const bundle = {
      'assets/x-1.woff2': asset('assets/x-1.woff2', [
        '../node_modules/@fontsource/inter/files/x.woff2',
      ]),
      'assets/y-2.woff2': asset('assets/y-2.woff2', [
        '..\\node_modules\\@fontsource\\inter\\files\\y.woff2',
      ]),
    } as Rollup.OutputBundle;
    expect(
      emittedFiles(bundle, ['@fontsource/inter/files/y.woff2', '@fontsource/inter/files/x.woff2']),
    ).toEqual(['assets/y-2.woff2', 'assets/x-1.woff2']);
    expect(() => emittedFiles(bundle, ['@fontsource/inter/files/z.woff2'])).toThrow(/z\.woff2/);
  });
});
