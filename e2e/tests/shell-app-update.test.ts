// Application update through the real shell: a program installed by the Linux installer checks
// a manifest on a local HTTPS server (certificate from the test CA that only this test build
// trusts), installs a newer signed installer with progress reaching the page, exits with code 0
// without replying, and the installer swaps the new version in and starts it.
import { spawn, execFileSync, type ChildProcess } from 'node:child_process';
import { randomUUID } from 'node:crypto';
import {
  chmodSync,
  copyFileSync,
  cpSync,
  existsSync,
  mkdirSync,
  readFileSync,
  readlinkSync,
  writeFileSync,
} from 'node:fs';
import path from 'node:path';
import { createInterface } from 'node:readline';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { repoRoot } from '../support/paths.ts';
import { processesWithEnv } from '../support/processes.ts';
import { invoke, makeShellHome, waitForBridge, type ShellHome } from '../support/shell-bridge.ts';
import {
  buildSignedShell,
  signedBuildDir,
  testCaDir,
  testSecretKey,
} from '../support/signed-shell.ts';
import { ShellSession } from '../support/webdriver.ts';

const installerTool = path.join(repoRoot, 'tools', 'release', 'installer', 'make_installer.sh');

/** Copies the built program (and its web-process extension) as one release's build folder. */
function keepBuild(binary: string, into: string): string {
  mkdirSync(into, { recursive: true });
  copyFileSync(binary, path.join(into, 'corvane'));
  chmodSync(path.join(into, 'corvane'), 0o755);
  const extensions = path.join(signedBuildDir, 'web-extensions');
  if (existsSync(extensions))
    cpSync(extensions, path.join(into, 'web-extensions'), { recursive: true });
  return into;
}

/** Builds the signed installer of `version` from a kept build; gives its path. */
function makeInstaller(build: string, version: string, out: string): string {
  execFileSync(
    'bash',
    [installerTool, '--version', version, '--build', build, '--out', out, '--key', testSecretKey],
    {
      stdio: 'ignore',
    },
  );
  return path.join(out, 'desktop', `corvane-${version}-linux-x86_64.run`);
}

async function startUpdateServer(files: string): Promise<{ base: string; process: ChildProcess }> {
  const server = spawn(
    'python3',
    [
      path.join(repoRoot, 'app_update', 'tests', 'https_server.py'),
      files,
      path.join(testCaDir, 'server.pem'),
      path.join(testCaDir, 'server.key'),
    ],
    { stdio: ['ignore', 'pipe', 'inherit'] },
  );
  const lines = createInterface({ input: server.stdout! });
  const port = await new Promise<string>((resolve) => lines.once('line', resolve));
  return { base: `https://127.0.0.1:${port}`, process: server };
}

const exeOf = (pid: number): string | undefined => {
  try {
    return readlinkSync(`/proc/${pid}/exe`);
  } catch {
    return undefined;
  }
};

describe('application update in the real shell', () => {
  let home: ShellHome;
  let server: { base: string; process: ChildProcess } | undefined;
  let shell: ShellSession | undefined;
  let target: string;
  let exitFile: string;
  let launcher: string;
  let installerSize: number;
  const runTag = `CORVANE_E2E_APP_UPDATE=${randomUUID()}`;

  beforeAll(async () => {
    home = makeShellHome('corvane-app-update-');
    // The running release and the next one, from the same tree.
    const next = keepBuild(
      buildSignedShell({ appVersion: '0.2.3' }),
      path.join(home.root, 'build-0.2.3'),
    );
    const current = keepBuild(buildSignedShell(), path.join(home.root, 'build-0.2.2'));

    // The program as a user has it: installed by its own installer.
    target = path.join(home.env.XDG_DATA_HOME, 'com.velk.corvane', 'app');
    execFileSync(
      makeInstaller(current, '0.2.2', path.join(home.root, 'out-0.2.2')),
      ['--passive', '--target', target],
      {
        stdio: 'ignore',
      },
    );

    // The update server: the manifest and the next release's installer, sent slowly enough
    // that the page sees the progress before the program ends.
    const files = path.join(home.root, 'served');
    mkdirSync(files, { recursive: true });
    const installer = makeInstaller(next, '0.2.3', path.join(home.root, 'out-0.2.3'));
    copyFileSync(installer, path.join(files, 'corvane.run'));
    installerSize = readFileSync(installer).length;
    server = await startUpdateServer(files);
    writeFileSync(
      path.join(files, 'latest.json'),
      JSON.stringify({
        version: '0.2.3',
        notes: 'Faster updates',
        pub_date: '2026-01-05T09:30:00Z',
        platforms: {
          'linux-x86_64': {
            url: `${server.base}/slow/corvane.run`,
            signature: readFileSync(`${installer}.minisig`).toString('base64'),
          },
        },
      }),
    );

    // WebDriver starts this launcher, which runs the installed program and records how it ended.
    exitFile = path.join(home.root, 'exit-code');
    launcher = path.join(home.root, 'launch.sh');
    writeFileSync(launcher, `#!/bin/sh\n"${target}/corvane" "$@"\necho $? > "${exitFile}"\n`);
    chmodSync(launcher, 0o755);
  }, 1_800_000);

  afterAll(async () => {
    // The restarted program is ours too: end it before its display goes.
    for (const pid of processesWithEnv(runTag)) {
      if (exeOf(pid) === path.join(target, 'corvane')) process.kill(pid, 'SIGTERM');
    }
    await shell?.stop();
    server?.process.kill('SIGTERM');
  });

  it('offers the newer version, installs it with progress, and the new version takes over', async () => {
    shell = await ShellSession.start({
      binary: launcher,
      env: { ...home.env, [runTag.split('=')[0]!]: runTag.split('=')[1]! },
    });
    await waitForBridge(shell);
    const endpoint = `${server!.base}/files/latest.json`;

    expect(await invoke(shell, 'app_update_check', { endpoint })).toEqual({
      ok: true,
      value: {
        version: '0.2.3',
        currentVersion: '0.2.2',
        notes: 'Faster updates',
        date: '2026-01-05 9:30:00.0 +00:00:00',
      },
    });
    const oldPids = processesWithEnv(runTag, (pid) => exeOf(pid) === path.join(target, 'corvane'));
    expect(oldPids).toHaveLength(1);

    await shell.execute(
      `const [endpoint] = arguments;
       window.__progress = [];
       window.__reply = null;
       const channel = new window.__CORVANE__.Channel((m) => window.__progress.push(m));
       window.__CORVANE__.invoke('app_update_install', { endpoint, onProgress: channel })
         .then((v) => (window.__reply = { ok: true, v }), (e) => (window.__reply = { ok: false, e }));`,
      endpoint,
    );
    // Watch the page until the program ends under us.
    let seen: { event: string; data?: { total?: number | null; downloaded?: number } }[] = [];
    let reply: unknown = null;
    for (;;) {
      try {
        const state = await shell.execute<{ progress: typeof seen; reply: unknown }>(
          'return { progress: window.__progress, reply: window.__reply };',
        );
        seen = state.progress;
        reply = state.reply;
        if (reply !== null) break;
      } catch {
        break; // the webview is gone
      }
      if (existsSync(exitFile)) break;
      await new Promise((r) => setTimeout(r, 50));
    }
    expect(reply).toBeNull();
    expect(seen[0]).toEqual({ event: 'started', data: { total: installerSize } });
    const counts = seen.filter((m) => m.event === 'progress').map((m) => m.data!.downloaded!);
    expect(counts.length).toBeGreaterThan(1);
    expect(counts).toEqual([...counts].sort((a, b) => a - b));

    // The old process ended with 0; the installer put 0.2.3 in place and started it.
    for (let i = 0; i < 200 && !existsSync(exitFile); i++)
      await new Promise((r) => setTimeout(r, 100));
    expect(readFileSync(exitFile, 'utf8').trim()).toBe('0');
    let newPids: number[] = [];
    for (let i = 0; i < 100; i++) {
      newPids = processesWithEnv(runTag, (pid) => exeOf(pid) === path.join(target, 'corvane'));
      if (newPids.length > 0) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    expect(newPids).toHaveLength(1);
    expect(newPids[0]).not.toBe(oldPids[0]);
    expect(readFileSync(path.join(target, '.corvane-install'), 'utf8').trim()).toBe('0.2.3');
    expect(readFileSync(path.join(target, 'corvane')).includes(Buffer.from('0.2.3\0'))).toBe(true);
  });
});
