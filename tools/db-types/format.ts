// Gives generated TypeScript the repository's Prettier form, so the file is committed as
// Prettier would leave it.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { format, resolveConfig, type Options } from 'prettier';

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
/** The workspace's settings, for output written outside the repository (tests). */
const REPO_CONFIG = path.join(REPO_ROOT, '.prettierrc.json');

async function settingsFor(filePath: string): Promise<Options> {
  const found = await resolveConfig(filePath, { editorconfig: false });
  return found ?? (JSON.parse(readFileSync(REPO_CONFIG, 'utf8')) as Options);
}

export async function formatTypeScript(source: string, filePath: string): Promise<string> {
  return format(source, {
    ...(await settingsFor(filePath)),
    filepath: filePath,
    parser: 'typescript',
  });
}
