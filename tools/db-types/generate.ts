// Row types of the backend, generated from its migrations:
//   tsx tools/db-types/generate.ts [--out FILE]   writes the file (default below)
//   tsx tools/db-types/generate.ts --check [--out FILE]
//                                                  fails when FILE differs from what the
//                                                  migrations give, and shows how
// The migrations are applied to a throwaway PostgreSQL cluster, prepared as the local backend
// prepares its own, and the schema `public` is read back from the catalogue.
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { MIGRATIONS_DIR } from '../../backend/local/src/database.ts';
import { startThrowawayDatabase } from './database.ts';
import { databaseTypesFile } from './types-file.ts';

const REPO_ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const DEFAULT_OUT = path.join(REPO_ROOT, 'backend', 'supabase', 'database.types.ts');
const DIFF_LINES = 40;

const HEADER = [
  'Generated from backend/supabase/migrations by `tsx tools/db-types/generate.ts`; do not edit.',
  'Row, insert and update types of every table, the remote procedures, for createClient<Database>().',
];

function usage(message: string): never {
  console.error(`db-types: ${message}`);
  console.error('usage: tsx tools/db-types/generate.ts [--check] [--out FILE]');
  process.exit(2);
}

function parseArgs(argv: string[]): { check: boolean; out: string } {
  let check = false;
  let out = DEFAULT_OUT;
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === '--check') check = true;
    else if (arg === '--out') {
      const value = argv[++i];
      if (!value) usage('--out needs a file');
      out = path.resolve(value);
    } else usage(`unknown argument ${arg}`);
  }
  return { check, out };
}

/** A unified diff of the committed file against the fresh one, cut to its first lines. */
function shortDiff(committedFile: string, fresh: string): string {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-db-types-check-'));
  try {
    const freshFile = path.join(dir, 'database.types.ts');
    writeFileSync(freshFile, fresh);
    const shown = path.relative(REPO_ROOT, committedFile);
    const result = spawnSync(
      'diff',
      [
        '-u',
        '--label',
        `${shown} (committed)`,
        '--label',
        `${shown} (from the migrations)`,
        committedFile,
        freshFile,
      ],
      { encoding: 'utf8' },
    );
    const lines = (result.stdout || result.stderr).split('\n');
    const cut =
      lines.length > DIFF_LINES
        ? [...lines.slice(0, DIFF_LINES), `… (${lines.length - DIFF_LINES} more lines)`]
        : lines;
    return cut.join('\n').trimEnd();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function main() {
  const { check, out } = parseArgs(process.argv.slice(2));
  const shown = path.relative(process.cwd(), out);
  if (check && !existsSync(out)) {
    console.error(`db-types: ${shown} is missing; run: tsx tools/db-types/generate.ts`);
    process.exit(1);
  }
  const database = await startThrowawayDatabase(MIGRATIONS_DIR);
  let fresh: string;
  try {
    fresh = await databaseTypesFile(database.pool, { header: HEADER, filePath: out });
  } finally {
    await database.close();
  }

  if (!check) {
    writeFileSync(out, fresh);
    console.log(`db-types: wrote ${shown}`);
    return;
  }
  if (readFileSync(out, 'utf8') !== fresh) {
    console.error(
      `db-types: ${shown} is out of date with the migrations; run: tsx tools/db-types/generate.ts`,
    );
    console.error(shortDiff(out, fresh));
    process.exit(1);
  }
  console.log(`db-types: ${shown} matches the migrations`);
}

await main().catch((err: unknown) => {
  console.error(`db-types: ${err instanceof Error ? err.message : String(err)}`);
  process.exit(1);
});
