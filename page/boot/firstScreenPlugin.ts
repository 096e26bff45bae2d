// Build step: puts the sign-in screen into the host document, so that a signed-out user sees it
// at the document's first paint instead of after the page's script has run.
//
// The screen is rendered from the live components (app/screens/signin/prerender.tsx) in every
// look; looks whose markup is the same share one template. The kit's theme variables, which
// the kit's provider would otherwise add only when the page runs, go into the head once. The
// chooser (firstScreen.ts) is written inline after the templates: the shell's content policy
// allows it by its hash, which the shell's page table computes from this document. A document
// whose chooser the policy refuses still works: its boot splash stays until the page draws its
// own screen.
//
// The entry's style sheet (the boot screen and this screen) is written into the head where its
// link stood, so the cascade keeps its order: a linked sheet would hold the screen until it had
// been fetched. The bundler's import helper loads the sheets of every chunk a dynamic import
// reaches, and a chunk that imports from the entry's chunk reaches the entry's sheet: fetched
// again, or refused where the file is gone (start-up and the lazy screens take the helper
// itself from the entry's chunk). Its options cannot drop a sheet from those lists, so the
// sheet is taken out of them once they are written, and the build fails if any chunk still
// names it.
import path from 'node:path';
import { build, createServer, type Plugin, type Rollup } from 'vite';
import type { SignInVariant } from '../app/screens/signin/prerender';

// The page's own folder: only its document gets the screen, not other pages (benchmark pages)
// built with the page's configuration.
const PAGE_ROOT = path.resolve(import.meta.dirname, '..');
const PRERENDER_ENTRY = '/app/screens/signin/prerender.tsx';
const CHOOSER_ENTRY = path.join(import.meta.dirname, 'firstScreen.ts');

const KIT_STYLES = /<style data-mantine-styles[^>]*>[\s\S]*?<\/style>/g;
// Resource hints the renderer adds (the logo); the document's own links cover them.
const HINTS = /<link [^>]*\/>/g;

// The style sheets Vite links for the entry.
const LINKED_SHEET = /<link rel="stylesheet"[^>]*? href="\.\/([^"]+\.css)"[^>]*>/g;
// Relative references in a sheet; they resolve against the sheet's folder.
const RELATIVE_URL = /url\((['"]?)(?![a-z][a-z0-9+.-]*:|\/|#)([^'")]+)\1\)/gi;
// What the import helper loads for a dynamic import: one list of files per chunk, and at each
// import the indexes of the files it needs (Vite's __vite__mapDeps).
const IMPORT_LIST = /(m\.f\|\|\(m\.f=)\[([^\]]*)\]/;
const IMPORT_PICK = /__vite__mapDeps\(\[([\d,]*)\]\)/g;

/** A sheet from `folder`, rewritten to be read from the document at the root. */
function styleForDocument(css: string, folder: string): string {
  const rebased = css.replace(RELATIVE_URL, (_whole, quote: string, ref: string) => {
    const target = path.posix.join(folder, ref);
    return `url(${quote}./${target}${quote})`;
  });
  // The text goes into a style element, which ends at the first closing tag.
  if (/<\/style/i.test(rebased)) throw new Error('first screen: a style sheet closes its element');
  return `<style>${rebased}</style>`;
}

/** Replaces the linked sheets by their text; gives the names of the sheets written in. */
function inlineLinkedSheets(html: string, bundle: Rollup.OutputBundle) {
  const written: string[] = [];
  const styled = html.replace(LINKED_SHEET, (link, fileName: string) => {
    const sheet = bundle[fileName];
    if (sheet?.type !== 'asset') return link;
    written.push(fileName);
    return styleForDocument(String(sheet.source), path.posix.dirname(fileName));
  });
  return { styled, written };
}

/** A chunk's code with `names` (file names, without folders) taken out of its import lists. */
export function withoutListedFiles(code: string, names: ReadonlySet<string>): string {
  const list = IMPORT_LIST.exec(code);
  if (!list) return code;
  const files = JSON.parse(`[${list[2]}]`) as string[];
  const kept: string[] = [];
  const newIndex = files.map((file) => {
    if (names.has(path.posix.basename(file))) return -1;
    kept.push(file);
    return kept.length - 1;
  });
  if (kept.length === files.length) return code;
  const listed = `${list[1]}${JSON.stringify(kept)}`;
  return (code.slice(0, list.index) + listed + code.slice(list.index + list[0].length)).replace(
    IMPORT_PICK,
    (_call, picks: string) => {
      const indexes = picks ? picks.split(',').map((pick) => newIndex[Number(pick)]!) : [];
      return `__vite__mapDeps(${JSON.stringify(indexes.filter((index) => index >= 0))})`;
    },
  );
}

/** Drops the sheets now in the document; fails if a chunk would still load one of them. */
function dropWrittenSheets(bundle: Rollup.OutputBundle, written: readonly string[]): void {
  const names = new Set(written.map((fileName) => path.posix.basename(fileName)));
  for (const file of Object.values(bundle)) {
    if (file.type === 'chunk') file.code = withoutListedFiles(file.code, names);
  }
  for (const fileName of written) {
    const name = path.posix.basename(fileName);
    const loader = Object.values(bundle).find(
      (file) => file.type === 'chunk' && file.code.includes(name),
    );
    if (loader) {
      throw new Error(`first screen: ${loader.fileName} loads ${fileName}, now in the document`);
    }
    delete bundle[fileName];
  }
}

export interface FirstScreenMarkup {
  /** The kit's variables, shared by every look. */
  styles: string;
  /** One template per distinct markup, tagged with the looks (language.scheme.chrome) it serves. */
  templates: string;
}

/** Groups rendered looks by their markup and lifts the kit's styles out of them. */
export function firstScreenMarkup(variants: readonly SignInVariant[]): FirstScreenMarkup {
  let styles = '';
  const looks = new Map<string, string[]>();
  for (const variant of variants) {
    const found = variant.html.match(KIT_STYLES)?.join('') ?? '';
    if (styles && found !== styles) throw new Error('first screen: the kit styles differ by look');
    styles = found;
    const markup = variant.html.replace(KIT_STYLES, '').replace(HINTS, '');
    const look = `${variant.language}.${variant.scheme}.${variant.chrome}`;
    looks.set(markup, [...(looks.get(markup) ?? []), look]);
  }
  const templates = [...looks]
    .map(
      ([markup, names]) =>
        `<template data-first-screen="${names.join(' ')}">` +
        `<div id="first-screen" class="ys-first-screen">${markup}</div></template>`,
    )
    .join('');
  return { styles, templates };
}

async function renderVariants(root: string): Promise<SignInVariant[]> {
  const server = await createServer({
    configFile: false,
    root,
    logLevel: 'error',
    appType: 'custom',
    optimizeDeps: { noDiscovery: true, include: [] },
    server: { middlewareMode: true, hmr: false, ws: false },
  });
  try {
    const module = (await server.ssrLoadModule(PRERENDER_ENTRY)) as {
      renderSignInVariants: () => Promise<SignInVariant[]>;
    };
    return await module.renderSignInVariants();
  } finally {
    await server.close();
  }
}

async function buildChooser(root: string): Promise<string> {
  const output = (await build({
    configFile: false,
    root,
    logLevel: 'error',
    build: {
      write: false,
      minify: true,
      lib: { entry: CHOOSER_ENTRY, formats: ['iife'], name: 'corvaneFirstScreen' },
    },
  })) as Rollup.RollupOutput[];
  const chunk = output[0]?.output.find((file) => file.type === 'chunk');
  if (!chunk || chunk.type !== 'chunk') throw new Error('first screen: the chooser did not build');
  return chunk.code;
}

/** The chooser as an inline script of the document. */
function inlineScript(code: string): string {
  // The element ends at the first closing tag; a comment opener would change how it is parsed.
  if (/<\/script|<!--/i.test(code)) throw new Error('first screen: the chooser cannot be inline');
  return `<script>${code}</script>`;
}

export function firstScreen(): Plugin {
  let markup: FirstScreenMarkup | undefined;
  let chooser = '';
  let writtenSheets: string[] = [];
  return {
    name: 'corvane-first-screen',
    apply: (config, { command }) =>
      command === 'build' && path.resolve(config.root ?? '.') === PAGE_ROOT,
    async buildStart() {
      const [variants, code] = await Promise.all([
        renderVariants(PAGE_ROOT),
        buildChooser(PAGE_ROOT),
      ]);
      markup = firstScreenMarkup(variants);
      chooser = inlineScript(code.trim());
    },
    transformIndexHtml: {
      order: 'post',
      handler(html, context) {
        if (!markup) return html;
        const { styled, written } = context.bundle
          ? inlineLinkedSheets(html, context.bundle)
          : { styled: html, written: [] };
        writtenSheets = written;
        return styled
          .replace('</head>', `${markup.styles}</head>`)
          .replace(/<body>\s*/, (body) => `${body}${markup!.templates}${chooser}\n    `);
      },
    },
    generateBundle: {
      // After the import helper's lists have been written into the chunks.
      order: 'post',
      handler(_options, bundle) {
        dropWrittenSheets(bundle, writtenSheets);
      },
    },
  };
}
