// Page modules bundled into one script for the shell's built-in page, where a test runs them
// next to the real bridge (the built-in page has no test hooks of its own).
import { build, type Plugin } from 'esbuild';

export interface PageScriptOptions {
  /** Style sheets as text (for the script to put in a style element), or left out. */
  css?: 'text' | 'empty';
  plugins?: Plugin[];
}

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
    plugins: options.plugins,
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0]!.text;
}
