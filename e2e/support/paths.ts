import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
export const pageDist = path.join(repoRoot, 'page', 'dist');
export const shellBinary =
  process.env.CORVANE_BINARY ?? path.join(repoRoot, 'build', 'release', 'corvane');
export const artifactsDir = path.join(repoRoot, 'e2e', '.artifacts');
