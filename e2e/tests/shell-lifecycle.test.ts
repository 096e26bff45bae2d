// Process-level behaviour of the real shell: app_restart starts exactly one new process and
// never answers; the portable layout keeps everything beside the executable.
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  readlinkSync,
  writeFileSync,
} from 'node:fs';
import path from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import {
  invoke,
  isShellDataPath,
  listTree,
  makeShellHome,
  waitForBridge,
} from '../support/shell-bridge.ts';
import { shellBinary } from '../support/paths.ts';
import { processesWithEnv } from '../support/processes.ts';
import { ShellSession } from '../support/webdriver.ts';

// Shell processes (by executable) whose environment carries `tag`.
const taggedShells = (binary: string, tag: string) =>
  processesWithEnv(tag, (pid) => readlinkSync(`/proc/${pid}/exe`) === binary);

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

describe('app_restart', () => {
  const started: number[] = [];
  afterAll(() => {
    for (const pid of started) {
      try {
        process.kill(pid, 'SIGTERM');
      } catch {
        // already gone
      }
    }
  });

  it('replaces the process with exactly one new one and never answers', async () => {
    const tag = `CORVANE_E2E_RESTART=${process.pid}-${Date.now()}`;
    const home = makeShellHome();
    const shell = await ShellSession.start({
      env: { ...home.env, CORVANE_E2E_RESTART: tag.slice(tag.indexOf('=') + 1) },
    });
    try {
      await waitForBridge(shell);
      const before = taggedShells(shellBinary, tag);
      expect(before).toHaveLength(1);
      // Two calls at once: neither is answered, and only one new process starts.
      const answers = await shell
        .executeAsync<string>(
          `const done = arguments[0];
         let answered = 0;
         for (let i = 0; i < 2; i++) {
           window.__CORVANE__.invoke('app_restart').then(() => answered++, () => answered++);
         }
         setTimeout(() => done('answered ' + answered), 1500);`,
        )
        .catch(() => 'page gone');
      expect(['answered 0', 'page gone']).toContain(answers);
      let after: number[] = [];
      for (let i = 0; i < 100; i++) {
        after = taggedShells(shellBinary, tag);
        if (!after.includes(before[0]!) && after.length > 0) break;
        await sleep(100);
      }
      started.push(...after);
      expect(after).not.toContain(before[0]);
      await sleep(1500); // a second restart would have shown up by now
      const settled = taggedShells(shellBinary, tag);
      started.push(...settled.filter((p) => !started.includes(p)));
      expect(settled).toHaveLength(1);
    } finally {
      await shell.stop();
    }
  });
});

describe('the portable layout', () => {
  it('keeps updates and webview data beside the executable and nothing in the home', async () => {
    const home = makeShellHome();
    const app = path.join(home.root, 'portable-app');
    mkdirSync(app);
    copyFileSync(shellBinary, path.join(app, 'corvane'));
    chmodSync(path.join(app, 'corvane'), 0o755);
    writeFileSync(path.join(app, 'portable.txt'), '');
    const before = listTree(home.root);
    const shell = await ShellSession.start({ binary: path.join(app, 'corvane'), env: home.env });
    try {
      await waitForBridge(shell);
      expect(await invoke(shell, 'web_update_status')).toMatchObject({
        ok: true,
        value: { portable: true, fromUpdate: false },
      });
      await shell.execute("localStorage.setItem('corvane-e2e', 'kept'); return null;");
      expect(existsSync(path.join(app, 'data', 'web-updates', 'state.json'))).toBe(true);
      for (let i = 0; i < 100 && !existsSync(path.join(app, 'data', 'webview')); i++)
        await sleep(100);
      expect(existsSync(path.join(app, 'data', 'webview'))).toBe(true);
    } finally {
      await shell.stop();
    }
    // Nothing of ours in the user's folders: the per-user data folder stays empty, and no path
    // anywhere in the home names the app (graphics drivers may still fill the XDG cache).
    const added = listTree(home.root).filter(
      (p) => !before.includes(p) && !p.startsWith('portable-app'),
    );
    expect(added.filter((p) => p === 'data' || p.startsWith('data/'))).toEqual([]);
    expect(added.filter(isShellDataPath)).toEqual([]);
  });
});
