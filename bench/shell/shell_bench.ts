// Measures the shell against MiniBrowser. Both load the same page: the built page with a small
// probe script in front of it. The shell serves it as the active web bundle of a portable copy;
// MiniBrowser gets it over HTTP. The probe reports to a beacon on 127.0.0.1:54421, the one
// loopback address the shell's content security policy lets the page reach.
import { spawn, type ChildProcess } from 'node:child_process';
import {
  cpSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { pageDist } from '../../e2e/support/paths.ts';
import { startXvfb } from '../../e2e/support/xvfb.ts';
import { benchHome, median, MINIBROWSER, portableShell } from '../support/portable-shell.ts';

const BEACON_PORT = 54421;
const RUNS = Number(process.env.BENCH_RUNS ?? 5);
const IPC_BYTES = 300 * 1024 * 1024;
const only = process.argv[2];

type Beacon = { kind: string; query: URLSearchParams; at: number };

// ---- the bench page: the built page plus a probe ---------------------------------------------

function makeBenchPage(dir: string, withBlob: boolean): void {
  cpSync(pageDist, dir, { recursive: true });
  const index = path.join(dir, 'index.html');
  const html = readFileSync(index, 'utf8');
  // The probe runs before the page's own scripts.
  writeFileSync(
    index,
    html.replace('<head>', '<head>\n    <script src="./bench-probe.js"></script>'),
  );
  writeFileSync(
    path.join(dir, 'bench-probe.js'),
    `(() => {
  const beacon = (kind, q) => fetch('http://127.0.0.1:${BEACON_PORT}/' + kind + '?' + new URLSearchParams(q), { mode: 'no-cors' });
  beacon('first-script', {});
  if (!${withBlob} || !window.__CORVANE__) return;
  (async () => {
    const fetches = [], invokes = [];
    let bytes;
    for (let i = 0; i < 3; i++) {
      const t0 = performance.now();
      bytes = new Uint8Array(await (await fetch('./bench-blob.bin', { cache: 'no-store' })).arrayBuffer());
      fetches.push(performance.now() - t0);
    }
    for (let i = 0; i < 3; i++) {
      const t0 = performance.now();
      // No headers: the bridge carries every byte to native code, which then refuses the call.
      const reply = await window.__CORVANE__.invoke('web_update_install', bytes).catch((e) => e);
      invokes.push(performance.now() - t0);
      if (reply !== 'missing x-version') { beacon('ipc-error', { reply: String(reply) }); return; }
    }
    beacon('ipc', { fetch: fetches.join(','), invoke: invokes.join(','), size: bytes.length });
  })().catch((e) => beacon('ipc-error', { reply: String(e) }));
})();
`,
  );
  if (withBlob) {
    const blob = Buffer.alloc(IPC_BYTES);
    for (let i = 0; i < blob.length; i += 4096) blob[i] = i & 0xff;
    writeFileSync(path.join(dir, 'bench-blob.bin'), blob);
  }
}

// A portable copy of the shell whose active, confirmed bundle is the bench page.
function makePortableShell(root: string, withBlob: boolean): string {
  return portableShell(path.join(root, withBlob ? 'app-ipc' : 'app'), (dir) =>
    makeBenchPage(dir, withBlob),
  );
}

// ---- the beacon, which also serves the page to MiniBrowser ------------------------------------

async function startBeacon(pageDir: string) {
  const waiters: Array<{ kind: string; resolve: (b: Beacon) => void }> = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url ?? '/', `http://127.0.0.1:${BEACON_PORT}`);
    const kind = url.pathname.slice(1);
    const at = performance.now();
    const i = waiters.findIndex(
      (w) => w.kind === kind || (kind === 'ipc-error' && w.kind === 'ipc'),
    );
    if (i >= 0) waiters.splice(i, 1)[0]!.resolve({ kind, query: url.searchParams, at });
    if (kind === 'first-script' || kind === 'ipc' || kind === 'ipc-error') {
      res.writeHead(204, { 'access-control-allow-origin': '*' }).end();
      return;
    }
    const file = path.join(
      pageDir,
      path.normalize(decodeURIComponent(url.pathname)).replace(/^\/+/, '') || 'index.html',
    );
    try {
      const body = readFileSync(file.startsWith(pageDir) ? file : path.join(pageDir, 'index.html'));
      const type = file.endsWith('.html')
        ? 'text/html'
        : file.endsWith('.js')
          ? 'text/javascript'
          : file.endsWith('.css')
            ? 'text/css'
            : 'application/octet-stream';
      res.writeHead(200, { 'content-type': type, 'cache-control': 'no-store' }).end(body);
    } catch {
      res
        .writeHead(200, { 'content-type': 'text/html' })
        .end(readFileSync(path.join(pageDir, 'index.html')));
    }
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', () =>
      reject(new Error(`port ${BEACON_PORT} is busy (is the local backend running?)`)),
    );
    server.listen(BEACON_PORT, '127.0.0.1', resolve);
  });
  return {
    next(kind: string, timeoutMs = 60_000): Promise<Beacon> {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error(`no ${kind} beacon`)), timeoutMs);
        waiters.push({
          kind,
          resolve: (b) => {
            clearTimeout(timer);
            resolve(b);
          },
        });
      });
    },
    close: () => new Promise<void>((r) => server.close(() => r())),
  };
}

// ---- processes ---------------------------------------------------------------------------

function descendants(pid: number): number[] {
  const children = new Map<number, number[]>();
  for (const e of readdirSync('/proc')) {
    if (!/^\d+$/.test(e)) continue;
    try {
      const stat = readFileSync(`/proc/${e}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      children.set(ppid, [...(children.get(ppid) ?? []), Number(e)]);
    } catch {
      // gone
    }
  }
  const out = [pid];
  for (let i = 0; i < out.length; i++) out.push(...(children.get(out[i]!) ?? []));
  return out;
}

function residentKiB(pid: number): number {
  let total = 0;
  for (const p of descendants(pid)) {
    try {
      const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, 'utf8'));
      if (m) total += Number(m[1]);
    } catch {
      // gone
    }
  }
  return total;
}

async function stopProcess(proc: ChildProcess): Promise<void> {
  if (proc.exitCode !== null || proc.signalCode !== null) return;
  const done = new Promise<void>((r) => proc.once('exit', () => r()));
  proc.kill('SIGTERM');
  const timer = setTimeout(() => proc.kill('SIGKILL'), 5000);
  await done;
  clearTimeout(timer);
}

const line = (name: string, ours: number, base: number, unit: string, digits = 0) =>
  console.log(
    `bench ${name}: ${(ours / base).toFixed(2)}x (${ours.toFixed(digits)} ${unit} vs ${base.toFixed(digits)} ${unit})`,
  );

// ---- main --------------------------------------------------------------------------------

async function main(): Promise<void> {
  const root = mkdtempSync(path.join(os.tmpdir(), 'corvane-bench-'));
  const display = await startXvfb();
  const pageDir = path.join(root, 'page');
  makeBenchPage(pageDir, false);
  const beacon = await startBeacon(pageDir);
  const home = path.join(root, 'home');
  mkdirSync(home);
  const env = {
    ...process.env,
    DISPLAY: display.name,
    ...benchHome(home),
  };
  const running: ChildProcess[] = [];
  try {
    const shell = makePortableShell(root, false);
    // One launch of a program up to the probe; gives start-up time and memory after boot.
    const launch = async (cmd: string, args: string[]) => {
      const first = beacon.next('first-script');
      const t0 = performance.now();
      const proc = spawn(cmd, args, { env, stdio: 'ignore' });
      running.push(proc);
      const b = await first;
      const ms = b.at - t0;
      await new Promise((r) => setTimeout(r, 2000)); // let the page finish booting
      const kib = residentKiB(proc.pid!);
      await stopProcess(proc);
      return { ms, kib };
    };
    if (!only || only === 'shell_cold_start' || only === 'shell_memory') {
      const ours: Array<{ ms: number; kib: number }> = [];
      const base: Array<{ ms: number; kib: number }> = [];
      await launch(shell, []); // warm the disk cache for both
      await launch(MINIBROWSER, [`http://127.0.0.1:${BEACON_PORT}/index.html`]);
      for (let i = 0; i < RUNS; i++) {
        ours.push(await launch(shell, []));
        base.push(await launch(MINIBROWSER, [`http://127.0.0.1:${BEACON_PORT}/index.html`]));
      }
      if (!only || only === 'shell_cold_start') {
        line(
          'shell_cold_start',
          median(ours.map((r) => r.ms)),
          median(base.map((r) => r.ms)),
          'ms',
        );
      }
      if (!only || only === 'shell_memory') {
        line(
          'shell_memory',
          median(ours.map((r) => r.kib)) / 1024,
          median(base.map((r) => r.kib)) / 1024,
          'MiB',
          1,
        );
      }
    }
    if (!only || only === 'ipc_raw_bytes') {
      // This copy's probe starts the transfers as soon as it runs.
      const ipcShell = makePortableShell(root, true);
      const ipc = spawn(ipcShell, [], { env, stdio: 'ignore' });
      running.push(ipc);
      const result = await beacon.next('ipc', 600_000);
      if (result.kind === 'ipc-error')
        throw new Error(`ipc bench failed: ${result.query.get('reply')}`);
      const fetchMs = median(result.query.get('fetch')!.split(',').map(Number));
      const invokeMs = median(result.query.get('invoke')!.split(',').map(Number));
      const mbps = IPC_BYTES / 1e6 / (invokeMs / 1000);
      console.log(
        `bench ipc_raw_bytes: ${(invokeMs / fetchMs).toFixed(2)}x (${invokeMs.toFixed(0)} ms, ${mbps.toFixed(0)} MB/s vs ${fetchMs.toFixed(0)} ms page-server fetch of 300 MiB)`,
      );
      await stopProcess(ipc);
    }
  } finally {
    for (const p of running) await stopProcess(p);
    await beacon.close();
    await display.stop();
    rmSync(root, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(`bench shell: ${e instanceof Error ? e.message : String(e)}`);
  process.exit(1);
});
