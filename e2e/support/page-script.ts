// Page modules bundled into one script for the shell's built-in page, where a test runs them
// next to the real bridge (the built-in page has no test hooks of its own).
import { build, type Plugin } from 'esbuild';

export interface PageScriptOptions {
  /** Style sheets as text (for the script to put in a style element), or left out. */
  css?: 'text' | 'empty';
  plugins?: Plugin[];
}

// The drawing viewer's font table is made by the page's own build (a module of its bundler);
// scripts bundled here reach the viewer only through the dispatcher's table and never open a
// drawing, so they get an empty table.
const noDrawingFonts: Plugin = {
  name: 'no-drawing-fonts',
  setup(b) {
    b.onResolve({ filter: /^virtual:dxf-fonts$/ }, (args) => ({
      path: args.path,
      namespace: 'no-drawing-fonts',
    }));
    b.onLoad({ filter: /.*/, namespace: 'no-drawing-fonts' }, () => ({
      contents: 'export const baseFonts = []; export const scSubsets = [];',
      loader: 'js',
    }));
  },
};

// Asset URLs (`?url` imports, such as the STEP importer's WebAssembly) come from the page's own
// build too; scripts bundled here never read those assets, so each gets an address that the
// page server does not have.
const noAssetUrls: Plugin = {
  name: 'no-asset-urls',
  setup(b) {
    b.onResolve({ filter: /\?url$/ }, (args) => ({ path: args.path, namespace: 'no-asset-urls' }));
    b.onLoad({ filter: /.*/, namespace: 'no-asset-urls' }, () => ({
      contents: 'export default "/assets/not-bundled-here";',
      loader: 'js',
    }));
  },
};

/** Bundles `lines` (module source, resolved from `resolveDir`) into one classic script. */
export async function bundlePageScript(
  lines: string[],
  resolveDir: string,
  options: PageScriptOptions = {},
): Promise<string> {
  const result = await build({
    stdin: { contents: lines.join('\n'), resolveDir, loader: 'tsx' },
    bundle: true,
    format: 'iife',
    jsx: 'automatic',
    loader: { '.css': options.css ?? 'empty' },
    // React as users get it; no backend settings (these scripts never ask a backend, and a
    // feature's index may bring the backend client along).
    define: { 'process.env.NODE_ENV': '"production"', 'import.meta.env': '{}' },
    plugins: [...(options.plugins ?? []), noDrawingFonts, noAssetUrls],
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0]!.text;
}
