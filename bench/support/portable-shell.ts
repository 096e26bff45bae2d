// What the shell benchmarks share: a portable copy of the shell whose active, confirmed web
// bundle is a benchmark page, and WebKitGTK's MiniBrowser as the baseline browser.
import { copyFileSync, cpSync, mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { shellBinary } from '../../e2e/support/paths.ts';

export const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export const median = (xs: number[]): number =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

/**
 * Makes a portable copy of the shell in `app` whose active web bundle is written by
 * `writePage(dir)`; returns the copy's executable. The shell serves the bundle from its page
 * server, the same path every bundle file takes.
 */
export function portableShell(app: string, writePage: (dir: string) => void): string {
  const updates = path.join(app, 'data', 'web-updates');
  const version = '99.0.0';
  mkdirSync(path.join(updates, version), { recursive: true });
  copyFileSync(shellBinary, path.join(app, 'corvane'));
  // The web-process extension travels with the executable, as it does in the build folder.
  cpSync(path.join(path.dirname(shellBinary), 'web-extensions'), path.join(app, 'web-extensions'), {
    recursive: true,
  });
  writeFileSync(path.join(app, 'portable.txt'), '');
  writePage(path.join(updates, version));
  writeFileSync(
    path.join(updates, version, '.corvane-bundle.json'),
    JSON.stringify({ version, native_api: 1 }),
  );
  writeFileSync(
    path.join(updates, 'state.json'),
    JSON.stringify({ active: version, confirmed: true, launches: 0, staged: null, bad: [] }),
  );
  return path.join(app, 'corvane');
}

/** The environment of a benchmark run: a fresh home, so no profile of the user's is touched. */
export function benchHome(home: string): Record<string, string> {
  return {
    HOME: home,
    XDG_DATA_HOME: path.join(home, 'data'),
    XDG_CACHE_HOME: path.join(home, 'cache'),
  };
}
