import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import postcss from 'postcss';
import { describe, expect, it } from 'vitest';
import { interFaces, woff2Only } from './interFaces';

const packageCss = (file: string) =>
  readFileSync(createRequire(import.meta.url).resolve(file), 'utf8');

const faces = (css: string) =>
  postcss([interFaces()])
    .process(css, { from: undefined })
    .root.nodes.filter((node) => node.type === 'atrule' && node.name === 'font-face')
    .map((rule) => {
      const values: Record<string, string> = {};
      (rule as postcss.AtRule).walkDecls((d) => void (values[d.prop] = d.value));
      return values;
    });

describe('the Inter faces as the build declares them', () => {
  it("make every face of the package's style sheets wait for its face and name only WOFF2", () => {
    for (const weight of [400, 500, 600, 700]) {
      const declared = faces(packageCss(`@fontsource/inter/${weight}.css`));
      expect(declared).toHaveLength(7);
      for (const face of declared) {
        expect(face['font-display']).toBe('block');
        expect(face.src).toMatch(/^url\([^)]*\.woff2\) format\('woff2'\)$/);
      }
    }
  });

  it('leave other families alone, give a face without a display rule one, keep a WOFF-only source', () => {
    const [mono, inter, woffOnly] = faces(
      "@font-face{font-family:'JetBrains Mono';font-display:swap;src:url(a.woff2) format('woff2'),url(a.woff) format('woff')}" +
        '@font-face{font-family:Inter;src:url(b.woff2) format("woff2")}' +
        '@font-face{font-family:"Inter";font-display:swap;src:url(c.woff) format("woff")}',
    );
    expect(mono).toEqual({
      'font-family': "'JetBrains Mono'",
      'font-display': 'swap',
      src: "url(a.woff2) format('woff2'),url(a.woff) format('woff')",
    });
    expect(inter).toMatchObject({ 'font-display': 'block', src: 'url(b.woff2) format("woff2")' });
    expect(woffOnly).toMatchObject({ 'font-display': 'block', src: 'url(c.woff) format("woff")' });
  });

  it.each([
    [
      "url(a,b.woff2) format('woff2'), url(a.woff) format('woff')",
      "url(a,b.woff2) format('woff2')",
    ],
    ["local('Inter'), url(a.woff) format('woff')", "local('Inter')"],
    ['url(a.woff) format(woff)', ''],
  ])('keep the WOFF2 and local entries of %s', (src, kept) => {
    expect(woff2Only(src)).toBe(kept);
  });
});
