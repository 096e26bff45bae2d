// Sums the gzip sizes of the scripts and style sheets the host document loads before the
// sign-in screen can show: the entry, everything it preloads, and the style sheets.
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
let total = 0;
for (const ref of refs) total += gzipSync(readFileSync(path.join(dist, ref)), { level: 9 }).length;
const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;
console.log(
  `bench signin_payload: ${(total / BUDGET).toFixed(2)}x (${kb(total)} gzip in ${refs.size} files vs ${kb(BUDGET)} budget)`,
);
