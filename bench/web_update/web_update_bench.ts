// The web-update round trip measured inside the shell. The page side is the page's own code
// (installWebBundle), bundled and run in the shell's page origin; the backend listens on the
// default local address, the one the shell's content security policy lets the page reach.
import { execFile, execFileSync } from 'node:child_process';
import { promisify } from 'node:util';
import { randomBytes } from 'node:crypto';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { build } from 'esbuild';
import { startBackend } from '../../backend/local/src/server.ts';
import { restClient } from '../../e2e/support/hub.ts';
import { repoRoot } from '../../e2e/support/paths.ts';
import { makeShellHome, waitForBridge } from '../../e2e/support/shell-bridge.ts';
import {
  buildSignedShell,
  signWithTestKey,
  testPublicKey,
} from '../../e2e/support/signed-shell.ts';
import { ShellSession } from '../../e2e/support/webdriver.ts';

const PORT = 54421;
const BUNDLE_BYTES = 50 * 1024 * 1024;
const RUNS = Number(process.env.BENCH_RUNS ?? 3);
const VERSION = '9.0.0';
const OBJECT = `bench/corvane-web-${VERSION}.zip`;

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

function makeBundle(dir: string): string {
  const dist = path.join(dir, 'dist');
  mkdirSync(path.join(dist, 'assets'), { recursive: true });
  writeFileSync(path.join(dist, 'index.html'), '<!doctype html><title>bench</title>');
  // Incompressible, so the ZIP is as large as the bytes it holds.
  writeFileSync(path.join(dist, 'assets', 'media.bin'), randomBytes(BUNDLE_BYTES - 4096));
  const zip = path.join(dir, 'bundle.zip');
  execFileSync('zip', ['-q', '-r', '-0', '-X', zip, '.'], { cwd: dist });
  return zip;
}

async function pageUpdateCode(): Promise<string> {
  const result = await build({
    stdin: {
      contents: [
        "import { installWebBundle } from './webBundles.ts';",
        "import { invoke } from '../shell/commands.ts';",
        'window.__benchUpdate = { installWebBundle, invoke };',
      ].join('\n'),
      resolveDir: path.join(repoRoot, 'page', 'updates'),
      loader: 'ts',
    },
    bundle: true,
    format: 'iife',
    write: false,
    logLevel: 'silent',
  });
  return result.outputFiles[0]!.text;
}

async function main() {
  const binary = buildSignedShell();
  const work = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-web-update-'));
  // The backend's folder is its own: it hands parts of it to PostgreSQL's user.
  const backendDir = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-backend-'));
  const backend = await startBackend({ dataDir: backendDir, port: PORT });
  let shell: ShellSession | undefined;
  try {
    const zip = makeBundle(work);
    const size = readFileSync(zip).byteLength;
    const signature = signWithTestKey(zip, VERSION);
    writeFileSync(`${zip}.sig`, Buffer.from(signature, 'base64'));
    const up = await restClient(backend)
      .storage.from('app-updates')
      .upload(OBJECT, readFileSync(zip), { contentType: 'application/zip', upsert: true });
    if (up.error) throw up.error;
    const base = `${backend.url}/storage/v1/object/public/app-updates`;

    shell = await ShellSession.start({ binary, env: makeShellHome('corvane-bench-').env });
    const session = shell;
    await waitForBridge(shell);
    await shell.execute(await pageUpdateCode());

    // Where our time goes, from the page's side: the download (to its last byte), the install
    // call (the hand-over, verification and unpacking in the shell) and the status read.
    const ours: { total: number; download: number; install: number; status: number }[] = [];
    const runOurs = async () => {
      await session.executeAsync(
        "window.__benchUpdate.invoke('web_update_reset').then(arguments[0], arguments[0])",
      );
      const reply = await session.executeAsync<{ times?: (typeof ours)[number]; error?: string }>(
        `const [manifest, base, done] = arguments;
         const t0 = performance.now();
         let downloaded = t0;
         let installed = t0;
         const progress = (p) => {
           if (p.downloaded === p.total) downloaded = performance.now();
         };
         window.__benchUpdate
           .installWebBundle(manifest, progress, { base })
           .then(() => {
             installed = performance.now();
             return window.__benchUpdate.invoke('web_update_status');
           })
           .then((status) => {
             const end = performance.now();
             if (status.staged !== manifest.version) return done({ error: 'staged ' + status.staged });
             done({ times: { total: end - t0, download: downloaded - t0,
                             install: installed - downloaded, status: end - installed } });
           })
           .catch((e) => done({ error: String(e) }));`,
        { version: VERSION, url: OBJECT, signature, nativeApi: 1 },
        base,
      );
      if (reply.error !== undefined) throw new Error(`install failed: ${reply.error}`);
      ours.push(reply.times!);
    };

    const baseline: number[] = [];
    const runBaseline = async (run: number) => {
      const out = path.join(work, `unzipped-${run}`);
      const t0 = performance.now();
      // Asynchronous: the backend serving the bytes runs in this same process.
      await promisify(execFile)('bash', [
        '-c',
        'curl -sf -o "$1" "$2" && minisign -Vq -p "$3" -m "$1" -x "$4" && unzip -q -o "$1" -d "$5"',
        'baseline',
        path.join(work, `fetched-${run}.zip`),
        `${base}/${OBJECT}`,
        testPublicKey,
        `${zip}.sig`,
        out,
      ]);
      baseline.push(performance.now() - t0);
      rmSync(out, { recursive: true, force: true });
      rmSync(path.join(work, `fetched-${run}.zip`), { force: true });
    };

    // Rounds in turns (the order swapped each round), so that a change in the machine's load
    // falls on both sides alike.
    const loads: number[] = [];
    for (let run = 0; run < RUNS; run++) {
      loads.push(os.loadavg()[0]!);
      if (run % 2 === 0) {
        await runOurs();
        await runBaseline(run);
      } else {
        await runBaseline(run);
        await runOurs();
      }
    }

    const part = (name: keyof (typeof ours)[number]) => median(ours.map((t) => t[name]));
    const a = part('total');
    const b = median(baseline);
    console.log(
      `bench web_update_roundtrip: ${(a / b).toFixed(2)}x (${a.toFixed(0)} ms vs ${b.toFixed(0)} ms` +
        ` for curl + minisign -V + unzip; ${(size / 1048576).toFixed(1)} MiB, median of ${RUNS}; target <= 1.5x)`,
    );
    console.log(
      `  ours, medians: download ${part('download').toFixed(0)} ms, install call` +
        ` ${part('install').toFixed(0)} ms, status read ${part('status').toFixed(1)} ms;` +
        ` load average at the rounds' starts ${median(loads).toFixed(1)}`,
    );
  } finally {
    await shell?.stop();
    await backend.stop();
    rmSync(work, { recursive: true, force: true });
    rmSync(backendDir, { recursive: true, force: true });
  }
}

await main();
