// Sums the gzip sizes of the scripts and style sheets the host document loads before the
// sign-in screen can show: the entry, everything it preloads or loads at start (the files its
// import helper lists: start-up and its style sheets, fetched once the document has painted),
// the style sheets, and the styles and scripts written into the document itself.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { gzipSync } from 'node:zlib';

const BUDGET = 300 * 1024;
const dist = path.resolve(process.argv[2] ?? '../page/dist');
const html = readFileSync(path.join(dist, 'index.html'), 'utf8');
const refs = new Set<string>();
for (const m of html.matchAll(/<(?:script|link)\b[^>]*?(?:src|href)="([^"]+\.(?:js|css))"/g)) {
  refs.add(m[1]!.replace(/^\.?\//, ''));
}
// The bundler's list of what the entry's own imports fetch, relative to the entry's folder.
const IMPORT_LIST = /m\.f\|\|\(m\.f=\[([^\]]*)\]\)/;
const entries = [...html.matchAll(/<script\b[^>]*?\bsrc="([^"]+\.js)"/g)].map((m) =>
  m[1]!.replace(/^\.?\//, ''),
);
for (const ref of entries) {
  const code = readFileSync(path.join(dist, ref), 'utf8');
  const listed = code.match(IMPORT_LIST)?.[1];
  // An entry that imports through the helper but whose list is not found would quietly drop
  // start-up from the count: a bundler that writes the list another way must fail here.
  if (listed === undefined) {
    if (code.includes('__vite__mapDeps')) throw new Error(`${ref}: import list not found`);
    continue;
  }
  for (const m of listed.matchAll(/"([^"]+)"/g)) {
    refs.add(path.posix.join(path.posix.dirname(ref), m[1]!));
  }
}
const gzipped = (text: string | Buffer) => gzipSync(text, { level: 9 }).length;
let total = 0;
for (const ref of refs) total += gzipped(readFileSync(path.join(dist, ref)));
const inlineStyles = [...html.matchAll(/<style\b[^>]*>([\s\S]*?)<\/style>/g)].map((m) => m[1]!);
if (inlineStyles.length > 0) total += gzipped(inlineStyles.join(''));
const inlineScripts = [...html.matchAll(/<script\b(?![^>]*\bsrc=)[^>]*>([\s\S]*?)<\/script>/g)].map(
  (m) => m[1]!,
);
if (inlineScripts.length > 0) total += gzipped(inlineScripts.join(''));
const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;
console.log(
  `bench signin_payload: ${(total / BUDGET).toFixed(2)}x (${kb(total)} gzip in ${refs.size} files, ${inlineStyles.length} inline styles and ${inlineScripts.length} inline scripts vs ${kb(BUDGET)} budget)`,
);
