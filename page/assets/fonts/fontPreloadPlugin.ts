// Build step: the host document asks for the font files its sign-in screen is drawn with from
// its head, so that they load alongside the document instead of once layout finds the text
// that needs them, and the screen's first paint can already have them.
import path from 'node:path';
import type { Plugin, Rollup } from 'vite';

/**
 * The faces of the sign-in screen's text (boot/firstScreen.ts shows it in either language):
 * Latin, regular for the body, semi-bold for labels and buttons, bold for the headings. The
 * Chinese text is set in the system's faces.
 */
export const FIRST_SCREEN_FONT_FILES = [
  '@fontsource/inter/files/inter-latin-400-normal.woff2',
  '@fontsource/inter/files/inter-latin-600-normal.woff2',
  '@fontsource/inter/files/inter-latin-700-normal.woff2',
] as const;

/** The emitted asset of each source file, in order; fails on a file the build did not emit. */
export function emittedFiles(
  bundle: Rollup.OutputBundle,
  sources: readonly string[],
): readonly string[] {
  const assets = Object.values(bundle).filter((file) => file.type === 'asset');
  return sources.map((source) => {
    const suffix = path.posix.join('node_modules', source);
    const asset = assets.find((file) =>
      file.originalFileNames.some((name) => name.replaceAll('\\', '/').endsWith(suffix)),
    );
    if (!asset) throw new Error(`font preload: ${source} is not among the built assets`);
    return asset.fileName;
  });
}

/** The preload links, where the document's addresses already resolve as its others do. */
export function withPreloads(html: string, files: readonly string[]): string {
  // A font is fetched without credentials (anonymous CORS) even from its own origin; a preload
  // in another mode would not be the fetch the face uses.
  const links = files
    .map(
      (file) => `<link rel="preload" as="font" type="font/woff2" crossorigin href="./${file}" />`,
    )
    .join('');
  // After the base element: one read before it would resolve against the address the document
  // was opened at, a deep link's folder.
  const anchor = /<base\b[^>]*>/i.exec(html) ?? /<head\b[^>]*>/i.exec(html);
  if (!anchor) throw new Error('font preload: the document has no head');
  const at = anchor.index + anchor[0].length;
  return html.slice(0, at) + links + html.slice(at);
}

// Only the page's own document: other pages built with its configuration (benchmark pages) do
// not draw its sign-in screen.
const PAGE_ROOT = path.resolve(import.meta.dirname, '../..');

export function fontPreloads(sources: readonly string[] = FIRST_SCREEN_FONT_FILES): Plugin {
  return {
    name: 'corvane-font-preloads',
    apply: (config, { command }) =>
      command === 'build' && path.resolve(config.root ?? '.') === PAGE_ROOT,
    transformIndexHtml: {
      order: 'post',
      handler: (html, { bundle }) =>
        bundle ? withPreloads(html, emittedFiles(bundle, sources)) : html,
    },
  };
}
