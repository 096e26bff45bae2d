import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startThrowawayDatabase } from './database.ts';
import { formatTypeScript } from './format.ts';
import { databaseTypesFile } from './types-file.ts';

const here = path.dirname(fileURLToPath(import.meta.url));
const supabaseEntry = createRequire(import.meta.url).resolve('@supabase/supabase-js');
const NODE_MODULES = supabaseEntry.slice(
  0,
  supabaseEntry.indexOf(`${path.sep}@supabase${path.sep}`),
);

/** Type-checks `files` beside the generated file with the real supabase-js types. */
function typeCheck(dir: string, files: Record<string, string>): { ok: boolean; output: string } {
  for (const [name, text] of Object.entries(files)) writeFileSync(path.join(dir, name), text);
  writeFileSync(
    path.join(dir, 'tsconfig.json'),
    JSON.stringify({
      compilerOptions: {
        target: 'ES2022',
        module: 'NodeNext',
        moduleResolution: 'NodeNext',
        allowImportingTsExtensions: true,
        noEmit: true,
        strict: true,
        skipLibCheck: true,
        lib: ['ES2022', 'DOM'],
        types: [],
      },
      include: ['*.ts'],
    }),
  );
  const tsc = spawnSync(path.join(NODE_MODULES, '.bin', 'tsc'), ['-p', dir], { encoding: 'utf8' });
  return { ok: tsc.status === 0, output: `${tsc.stdout}${tsc.stderr}` };
}

// Compile-time checks of the generated types: exact equality of shapes, and supabase-js typing
// real calls (each `@ts-expect-error` must meet an error, or the check fails).
const USAGE = `
import { createClient } from '@supabase/supabase-js';
import type {
  CompositeTypes, Database, Enums, Json, Tables, TablesInsert, TablesUpdate,
} from './database.types.ts';

type Equal<A, B> = (<T>() => T extends A ? 1 : 2) extends <T>() => T extends B ? 1 : 2 ? true : false;
const same = <A, B>(proof: Equal<A, B>) => proof;
type State = 'new' | 'in use' | 'retired';
type Dimensions = { height: number | null; width: number | null };

same<Enums<'item_state'>, State>(true);
same<CompositeTypes<'dimensions'>, Dimensions>(true);
same<Tables<'items'>, {
  added_at: string; details: Json | null; history: State[] | null; id: number; name: string;
  name_length: number | null; note: string | null; shelf_id: number; size: Dimensions | null;
  state: State; tags: string[]; weight: number | null;
}>(true);
same<TablesInsert<'items'>, {
  added_at?: string; details?: Json | null; history?: State[] | null; id?: never; name: string;
  name_length?: never; note?: string | null; shelf_id: number; size?: Dimensions | null;
  state?: State; tags?: string[]; weight?: number | null;
}>(true);
same<TablesUpdate<'items'>, {
  added_at?: string; details?: Json | null; history?: State[] | null; id?: never; name?: string;
  name_length?: never; note?: string | null; shelf_id?: number; size?: Dimensions | null;
  state?: State; tags?: string[]; weight?: number | null;
}>(true);
same<TablesInsert<'shelves'>, { id?: number; label: string }>(true);
same<Tables<'shelf_counts'>, { items: number | null; shelf_id: number | null }>(true);
same<Database['public']['Tables']['items']['Relationships'], [{
  foreignKeyName: 'items_shelf_id_fkey'; columns: ['shelf_id']; isOneToOne: false;
  referencedRelation: 'shelves'; referencedColumns: ['id'];
}]>(true);
same<Database['public']['Tables']['item_labels']['Relationships'], [{
  foreignKeyName: 'item_labels_item_id_fkey'; columns: ['item_id']; isOneToOne: true;
  referencedRelation: 'items'; referencedColumns: ['id'];
}]>(true);
same<Database['public']['Functions']['items_on']['Args'], { p_shelf: number; p_state?: State }>(true);
same<Database['public']['Functions']['shelf_summary']['Returns'], { items: number; label: string }[]>(true);
same<Database['public']['Functions']['count_items']['Args'], never>(true);
same<keyof Database['public']['Functions'],
  'count_items' | 'find' | 'items_on' | 'rename_item' | 'shelf_summary'>(true);
same<keyof Database['public']['Views'], 'item_names' | 'shelf_counts'>(true);

const client = createClient<Database>('http://127.0.0.1:1', 'key');
export async function usage() {
  const picked = await client.from('items').select('id, tags, state').eq('shelf_id', 1);
  same<typeof picked.data, { id: number; tags: string[]; state: State }[] | null>(true);
  await client.from('items').insert({ shelf_id: 1, name: 'bolt' });
  // @ts-expect-error the database alone writes an identity "always" column
  await client.from('items').insert({ id: 1, shelf_id: 1, name: 'bolt' });
  // @ts-expect-error a required column is missing
  await client.from('items').insert({ shelf_id: 1 });
  // @ts-expect-error not a value of the enum
  await client.from('items').update({ state: 'lost' }).eq('id', 1);
  await client.from('item_names').insert({ name: 'view insert' });
  // @ts-expect-error a grouped view takes no inserts
  await client.from('shelf_counts').insert({ shelf_id: 1 });

  const on = await client.rpc('items_on', { p_shelf: 1 });
  same<typeof on.data, Tables<'items'>[] | null>(true);
  const renamed = await client.rpc('rename_item', { p_id: 1, p_name: 'nut' });
  same<typeof renamed.data, Tables<'items'> | null>(true);
  const count = await client.rpc('count_items');
  same<typeof count.data, number | null>(true);
  const found = await client.rpc('find', { p_id: 1, p_exact: true });
  same<typeof found.data, number | null>(true);
  // @ts-expect-error a required argument is missing
  await client.rpc('items_on', { p_state: 'new' });
  // @ts-expect-error no API role may run it
  await client.rpc('internal_total');
  // @ts-expect-error a trigger is no remote procedure
  await client.rpc('touch');
}
`;

describe('types generated from a schema', () => {
  let dir: string;
  let generated: string;

  beforeAll(async () => {
    dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-db-types-test-'));
    symlinkSync(NODE_MODULES, path.join(dir, 'node_modules'));
    const database = await startThrowawayDatabase();
    try {
      await database.pool.query(readFileSync(path.join(here, 'fixtures', 'shapes.sql'), 'utf8'));
      generated = await databaseTypesFile(database.pool, {
        header: ['test schema'],
        filePath: path.join(dir, 'database.types.ts'),
      });
    } finally {
      await database.close();
    }
    writeFileSync(path.join(dir, 'database.types.ts'), generated);
  });
  afterAll(() => {
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  it('gives rows, inserts, updates, relationships, views, functions, enums and composites their shapes', () => {
    const result = typeCheck(dir, { 'usage.ts': USAGE });
    expect(result.output).toBe('');
    expect(result.ok).toBe(true);
  });

  it('fails the compile-time checks when a shape is wrong', () => {
    // The checks above prove something only if a wrong shape breaks them.
    const wrong = USAGE.replace(
      "same<TablesInsert<'shelves'>, { id?: number;",
      "same<TablesInsert<'shelves'>, { id: number;",
    );
    const result = typeCheck(dir, { 'usage.ts': wrong });
    expect(result.ok).toBe(false);
    expect(result.output).toContain('usage.ts');
  });

  it('lists everything by name, whatever the order of creation, in Prettier form', async () => {
    const order = (names: string[]) =>
      names.map((name) => generated.indexOf(`\n      ${name}: {`)).filter((at) => at >= 0);
    const tables = order(['item_labels', 'items', 'shelves']);
    expect(tables).toHaveLength(3);
    expect(tables).toEqual([...tables].sort((a, b) => a - b));
    const itemsRow = generated.slice(generated.indexOf('      items: {'));
    const columns = [...itemsRow.slice(0, itemsRow.indexOf('};')).matchAll(/^ {10}(\w+):/gm)].map(
      (m) => m[1],
    );
    expect(columns).toEqual([...columns].sort());
    expect(columns[0]).toBe('added_at');
    expect(generated.startsWith('// test schema\n')).toBe(true);
    expect(await formatTypeScript(generated, path.join(dir, 'database.types.ts'))).toBe(generated);
  });
});

/** Runs the generator's command line; resolves with its exit status and output. */
function generator(
  args: string[],
): Promise<{ status: number | null; stdout: string; stderr: string }> {
  return new Promise((resolve, reject) => {
    const child = spawn(
      path.join(NODE_MODULES, '.bin', 'tsx'),
      [path.join(here, 'generate.ts'), ...args],
      {
        stdio: ['ignore', 'pipe', 'pipe'],
      },
    );
    let stdout = '';
    let stderr = '';
    child.stdout.on('data', (d: Buffer) => (stdout += d.toString()));
    child.stderr.on('data', (d: Buffer) => (stderr += d.toString()));
    child.on('error', reject);
    child.on('close', (status) => resolve({ status, stdout, stderr }));
  });
}

describe('the generator on the migrations', () => {
  let dir: string;
  beforeAll(() => {
    dir = mkdtempSync(path.join(os.tmpdir(), 'corvane-db-types-check-test-'));
  });
  afterAll(() => {
    if (dir) rmSync(dir, { recursive: true, force: true });
  });

  it('writes a file that --check accepts, and --check refuses a stale or missing one', async () => {
    const fresh = path.join(dir, 'fresh.ts');
    const written = await generator(['--out', fresh]);
    expect(written.status, written.stderr).toBe(0);
    const text = readFileSync(fresh, 'utf8');
    expect(text).toMatch(/^\/\/ Generated from backend\/supabase\/migrations/);
    expect(text).toContain('      jobs: {');

    // A column the migrations do not have: the file is stale.
    const stale = path.join(dir, 'stale.ts');
    writeFileSync(
      stale,
      text.replace(
        '          title: string;\n',
        '          title: string;\n          subtitle: string;\n',
      ),
    );
    const [accepted, refused, missing] = await Promise.all([
      generator(['--check', '--out', fresh]),
      generator(['--check', '--out', stale]),
      generator(['--check', '--out', path.join(dir, 'missing.ts')]),
    ]);
    expect(accepted.status, accepted.stderr).toBe(0);
    expect(accepted.stdout).toContain('matches the migrations');
    expect(refused.status).toBe(1);
    expect(refused.stderr).toContain('is out of date with the migrations');
    expect(refused.stderr).toMatch(/^-\s+subtitle: string;$/m);
    expect(missing.status).toBe(1);
    expect(missing.stderr).toContain('is missing');
  });
});
