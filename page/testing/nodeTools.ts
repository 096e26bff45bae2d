// Node's file and process functions for tests that hand bytes to real command-line tools or read
// binary fixtures. The page is type-checked without Node's types, so the few functions the tests
// use are typed here and loaded by name at run time (tests run under Node).
export interface NodeTools {
  execFileSync(command: string, args: string[], options: { encoding: 'utf8' }): string;
  mkdtempSync(prefix: string): string;
  readFileSync(path: string | URL): Uint8Array;
  writeFileSync(path: string, data: Uint8Array): void;
  rmSync(path: string, options: { recursive: boolean; force: boolean }): void;
  tmpdir(): string;
  join(...parts: string[]): string;
}

async function load(name: string): Promise<Record<string, unknown>> {
  return (await import(/* @vite-ignore */ name)) as Record<string, unknown>;
}

export async function nodeTools(): Promise<NodeTools> {
  const [child, fs, os, path] = await Promise.all([
    load('node:child_process'),
    load('node:fs'),
    load('node:os'),
    load('node:path'),
  ]);
  return { ...child, ...fs, ...os, join: path.join } as unknown as NodeTools;
}

/** Runs `run` with a fresh temporary folder that is removed afterwards. */
export async function withTempDir<T>(
  run: (dir: string, tools: NodeTools) => T | Promise<T>,
): Promise<T> {
  const tools = await nodeTools();
  const dir = tools.mkdtempSync(tools.join(tools.tmpdir(), 'corvane-test-'));
  try {
    return await run(dir, tools);
  } finally {
    tools.rmSync(dir, { recursive: true, force: true });
  }
}
