// The real shell under real user input (xdotool on the Xvfb display): GTK file choosers
// answered with keystrokes, what a pick lets the page write (in this run, and after a restart
// in the installed and the portable layout), and moving or maximising the window from a drag
// region with the mouse.
import {
  chmodSync,
  copyFileSync,
  existsSync,
  mkdirSync,
  mkdtempSync,
  readFileSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { NativeInput, pollUntil } from '../support/native-input.ts';
import { artifactsDir, shellBinary } from '../support/paths.ts';
import {
  invoke,
  isShellDataPath,
  listTree,
  makeShellHome,
  waitForBridge,
  type InvokeResult,
  type ShellHome,
} from '../support/shell-bridge.ts';
import { ShellSession } from '../support/webdriver.ts';

const b64 = (s: string) => Buffer.from(s).toString('base64');

// Folders outside the test home (so the home can be checked for what the shell leaves there),
// removed when the test process ends.
const scratch: string[] = [];
process.once('exit', () => {
  for (const d of scratch) rmSync(d, { recursive: true, force: true });
});
function scratchDir(prefix: string): string {
  const parent = path.join(artifactsDir, 'native-input');
  mkdirSync(parent, { recursive: true });
  const dir = mkdtempSync(path.join(parent, prefix));
  scratch.push(dir);
  return dir;
}

/** Starts a dialog command without waiting for it: the dialog only answers when a user acts. */
async function startInvoke(shell: ShellSession, cmd: string, args: unknown): Promise<string> {
  const key = `${cmd}-${Date.now()}-${Math.random()}`;
  await shell.execute(
    `const [key, cmd, args] = arguments;
     window.__e2ePending = window.__e2ePending || {};
     window.__e2ePending[key] = null;
     window.__CORVANE__.invoke(cmd, args).then(
       (value) => { window.__e2ePending[key] = { ok: true, value }; },
       (error) => { window.__e2ePending[key] = { ok: false, error }; });
     return null;`,
    key,
    cmd,
    args,
  );
  return key;
}

async function settled(shell: ShellSession, key: string, timeoutMs = 30000): Promise<InvokeResult> {
  return shell.waitFor<InvokeResult>(`return window.__e2ePending['${key}']`, timeoutMs);
}

/** Opens a dialog from the page, answers it like a user, and gives the page's result. */
async function pickWithDialog(
  shell: ShellSession,
  input: NativeInput,
  cmd: 'dialog:open' | 'dialog:save',
  options: { title: string; defaultPath?: string; directory?: boolean },
  answer: { type: string } | 'cancel',
): Promise<InvokeResult> {
  const key = await startInvoke(shell, cmd, options);
  const dialog = await input.waitForWindow(options.title);
  const answered = async () =>
    (await shell.execute<boolean>(`return window.__e2ePending['${key}'] !== null`)) === true;
  if (answer === 'cancel') {
    await input.pressUntil(dialog, 'Escape', answered);
  } else {
    await input.typePath(dialog, answer.type);
    await input.pressUntil(dialog, 'Return', answered);
  }
  const result = await settled(shell, key);
  await input.waitForWindowGone(options.title);
  return result;
}

const writeFile = (shell: ShellSession, p: string, text: string) =>
  invoke(shell, 'fs:write_file', { bytesBase64: b64(text) }, { 'x-path': encodeURIComponent(p) });

describe('file dialogs answered with real keystrokes', () => {
  let shell: ShellSession;
  let input: NativeInput;
  let home: ShellHome;
  let outside: string;

  beforeAll(async () => {
    home = makeShellHome();
    outside = scratchDir('picks-');
    shell = await ShellSession.start({ env: home.env });
    input = new NativeInput(shell.displayName);
    await waitForBridge(shell);
  });
  afterAll(async () => {
    await shell?.stop();
  });

  // Each pick lies outside Downloads; the writes next to it (never picked) must stay refused.
  interface DialogCase {
    name: string;
    cmd: 'dialog:open' | 'dialog:save';
    directory: boolean;
    prepare: (dir: string) => void;
    picked: (dir: string) => string;
    afterPick?: (pick: string) => void;
    allowed: (pick: string) => string[];
    refused: (dir: string) => string[];
  }
  const cases: DialogCase[] = [
    {
      name: 'a save dialog grants the new file it names',
      cmd: 'dialog:save',
      prepare: () => {},
      picked: (dir: string) => path.join(dir, 'report.txt'),
      allowed: (pick: string) => [pick],
      refused: (dir: string) => [path.join(dir, 'sibling.txt')],
      directory: false,
    },
    {
      name: 'an open dialog grants the existing file it names, and only that file',
      cmd: 'dialog:open',
      prepare: (dir: string) => {
        writeFileSync(path.join(dir, 'chosen.txt'), 'before');
        writeFileSync(path.join(dir, 'neighbour.txt'), 'untouched');
      },
      picked: (dir: string) => path.join(dir, 'chosen.txt'),
      allowed: (pick: string) => [pick],
      refused: (dir: string) => [path.join(dir, 'neighbour.txt'), path.join(dir, 'chosen.txt.bak')],
      directory: false,
    },
    {
      name: 'a folder dialog grants everything below the folder it names',
      cmd: 'dialog:open',
      // The chooser's location entry completes a lone subfolder into the typed path, so the
      // picked folder is empty while the dialog is open.
      prepare: (dir: string) => {
        mkdirSync(path.join(dir, 'granted'));
        mkdirSync(path.join(dir, 'refused'));
      },
      afterPick: (pick: string) => mkdirSync(path.join(pick, 'nested')),
      picked: (dir: string) => path.join(dir, 'granted'),
      allowed: (pick: string) => [
        path.join(pick, 'top.txt'),
        path.join(pick, 'nested', 'deep.txt'),
      ],
      refused: (dir: string) => [path.join(dir, 'refused', 'x.txt'), path.join(dir, 'beside.txt')],
      directory: true,
    },
  ];

  for (const [i, c] of cases.entries()) {
    it(c.name, async () => {
      const dir = path.join(outside, `case-${i}`);
      mkdirSync(dir);
      c.prepare(dir);
      const pick = c.picked(dir);
      for (const p of [...c.allowed(pick), ...c.refused(dir)]) {
        expect((await writeFile(shell, p, 'early')).ok, `before the pick: ${p}`).toBe(false);
      }

      // The dialog opens in the folder the page suggests (GTK starts in "Recent" otherwise).
      const title = `Pick ${i} ${Date.now()}`;
      const result = await pickWithDialog(
        shell,
        input,
        c.cmd,
        { title, defaultPath: dir, directory: c.directory },
        { type: pick },
      );
      expect(result).toEqual({ ok: true, value: pick });
      c.afterPick?.(pick);

      for (const p of c.allowed(pick)) {
        expect(await writeFile(shell, p, `written to ${path.basename(p)}`), p).toEqual({
          ok: true,
          value: null,
        });
        expect(readFileSync(p, 'utf8')).toBe(`written to ${path.basename(p)}`);
      }
      for (const p of c.refused(dir)) {
        expect(await writeFile(shell, p, 'nope'), p).toEqual({
          ok: false,
          error: `forbidden path: ${p}`,
        });
      }
      if (existsSync(path.join(dir, 'neighbour.txt'))) {
        expect(readFileSync(path.join(dir, 'neighbour.txt'), 'utf8')).toBe('untouched');
      }
      expect(existsSync(path.join(dir, 'sibling.txt'))).toBe(false);
      expect(existsSync(path.join(dir, 'refused', 'x.txt'))).toBe(false);
    });
  }

  it('answers null when the user presses Escape, and grants nothing', async () => {
    const dir = scratchDir('cancel-');
    const target = path.join(dir, 'never.txt');
    for (const [cmd, directory] of [
      ['dialog:save', false],
      ['dialog:open', false],
      ['dialog:open', true],
    ] as const) {
      const title = `Cancel ${cmd} ${directory} ${Date.now()}`;
      const result = await pickWithDialog(
        shell,
        input,
        cmd,
        { title, defaultPath: dir, directory },
        'cancel',
      );
      expect(result, `${cmd} directory=${directory}`).toEqual({ ok: true, value: null });
    }
    expect(await writeFile(shell, target, 'nope')).toEqual({
      ok: false,
      error: `forbidden path: ${target}`,
    });
    expect(existsSync(target)).toBe(false);
    // The page is still usable after the dialogs: the bridge answers.
    expect(await invoke(shell, 'window:is_visible')).toEqual({ ok: true, value: true });
  });
});

describe('dialog picks across a restart', () => {
  // Picks a folder in one run; gives the written file's path.
  async function pickAndWrite(binary: string, home: ShellHome, folder: string): Promise<string> {
    const shell = await ShellSession.start({ binary, env: home.env });
    try {
      await waitForBridge(shell);
      const input = new NativeInput(shell.displayName);
      const result = await pickWithDialog(
        shell,
        input,
        'dialog:open',
        { title: `Keep ${Date.now()}`, defaultPath: path.dirname(folder), directory: true },
        { type: folder },
      );
      expect(result).toEqual({ ok: true, value: folder });
      const file = path.join(folder, 'first-run.txt');
      expect(await writeFile(shell, file, 'first run')).toEqual({ ok: true, value: null });
      return file;
    } finally {
      await shell.stop();
    }
  }

  // Runs the shell again (no dialog) and tries to write into the folder and beside it.
  async function writeAfterRestart(binary: string, home: ShellHome, folder: string) {
    const shell = await ShellSession.start({ binary, env: home.env });
    try {
      await waitForBridge(shell);
      const inside = path.join(folder, 'second-run.txt');
      const beside = path.join(path.dirname(folder), 'beside.txt');
      return {
        inside: await writeFile(shell, inside, 'second run'),
        insidePath: inside,
        beside: await writeFile(shell, beside, 'nope'),
        besidePath: beside,
      };
    } finally {
      await shell.stop();
    }
  }

  it('keeps a pick in the installed layout', async () => {
    const home = makeShellHome();
    const folder = path.join(scratchDir('kept-'), 'project');
    mkdirSync(folder);
    await pickAndWrite(shellBinary, home, folder);

    const after = await writeAfterRestart(shellBinary, home, folder);
    expect(after.inside).toEqual({ ok: true, value: null });
    expect(readFileSync(after.insidePath, 'utf8')).toBe('second run');
    expect(after.beside).toEqual({ ok: false, error: `forbidden path: ${after.besidePath}` });
    // The grant is kept in the per-user data folder (which the portable layout must not touch).
    expect(listTree(home.root).filter(isShellDataPath)).not.toEqual([]);
  });

  it('forgets a pick in the portable layout and leaves the home alone', async () => {
    const home = makeShellHome();
    const work = scratchDir('portable-');
    const app = path.join(work, 'app');
    mkdirSync(app);
    copyFileSync(shellBinary, path.join(app, 'corvane'));
    chmodSync(path.join(app, 'corvane'), 0o755);
    writeFileSync(path.join(app, 'portable.txt'), '');
    const folder = path.join(work, 'project');
    mkdirSync(folder);
    const before = listTree(home.root);

    const first = await pickAndWrite(path.join(app, 'corvane'), home, folder);
    expect(readFileSync(first, 'utf8')).toBe('first run');

    const after = await writeAfterRestart(path.join(app, 'corvane'), home, folder);
    expect(after.inside).toEqual({ ok: false, error: `forbidden path: ${after.insidePath}` });
    expect(existsSync(after.insidePath)).toBe(false);

    const added = listTree(home.root).filter((p) => !before.includes(p));
    // The toolkit keeps its own files there (settings cache, bookmarks folder, perhaps its
    // recent-files list); nothing of ours, and nothing at all in the per-user data folder.
    expect(added.filter(isShellDataPath)).toEqual([]);
    expect(added.filter((p) => p.startsWith('data/') && !p.endsWith('recently-used.xbel'))).toEqual(
      [],
    );
  });
});

// A strip the page marks as a drag region, at the top left of the page; gives its centre in
// page pixels (Xvfb runs at scale 1, so page and screen pixels are the same size).
async function addDragRegion(shell: ShellSession): Promise<{ x: number; y: number }> {
  return shell.execute<{ x: number; y: number }>(
    `const strip = document.createElement('div');
     strip.setAttribute('data-corvane-drag-region', '');
     strip.style.cssText = 'position:fixed;left:0;top:0;width:320px;height:48px;z-index:2147483647';
     document.body.appendChild(strip);
     const r = strip.getBoundingClientRect();
     return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + r.height / 2) };`,
  );
}

for (const windowManager of [false, true]) {
  // Without a window manager GTK moves the window itself while it holds the pointer; under a
  // window manager (openbox) the manager does the move. Either way the window follows the mouse.
  describe(`the drag region under the real mouse, ${windowManager ? 'with openbox' : 'without a window manager'}`, () => {
    let shell: ShellSession;
    let input: NativeInput;
    let windowId: string;
    let region: { x: number; y: number };

    beforeAll(async () => {
      shell = await ShellSession.start({ env: makeShellHome().env, windowManager });
      input = new NativeInput(shell.displayName);
      await waitForBridge(shell);
      windowId = await input.waitForWindow(await shell.command<string>('GET', '/title'));
      region = await addDragRegion(shell);
    });
    afterAll(async () => {
      await shell?.stop();
    });

    // First on a freshly loaded page, where that call is slowest to arrive.
    it('stays where it is after a quick click on the region', async () => {
      const before = await input.geometry(windowId);
      try {
        await input.moveMouse(before.x + region.x, before.y + region.y);
        await input.click(0);
        // The drag script's call was sent before this one and is served first.
        expect(await invoke(shell, 'window:is_visible')).toEqual({ ok: true, value: true });
        // The user moves on with no button held. Nothing to wait for when all is well: keep
        // moving for a while and watch the window.
        let step = 0;
        const moved = await pollUntil(
          async () => {
            step += 1;
            await input.moveMouse(before.x + region.x + step * 6, before.y + region.y + step * 4);
            return input.geometry(windowId);
          },
          (g) => g.x !== before.x || g.y !== before.y,
          2500,
        );
        expect(moved).toEqual(before);
      } finally {
        // A press outside the window ends a move left hanging, so the next test starts clean.
        await input.moveMouse(5, 5);
        await input.click(0);
      }
    });

    it('moves the window by as much as the pointer moved while the button was held', async () => {
      const start = await input.geometry(windowId);
      const press = { x: start.x + region.x, y: start.y + region.y };
      const [dx, dy] = [210, 130];
      const target = { x: press.x + dx, y: press.y + dy };
      const expected = {
        x: start.x + dx,
        y: start.y + dy,
        width: start.width,
        height: start.height,
      };

      await input.moveMouse(press.x, press.y);
      await input.mouseDown();
      try {
        for (let i = 1; i <= 8; i++)
          await input.moveMouse(press.x + (dx * i) / 8, press.y + (dy * i) / 8);
        // The move starts when the page's start_dragging call reaches the shell, which can be
        // after the motion above: keep the pointer moving (ending on the target) until the
        // window has followed it. Each step goes off the target and back: a synchronous move to
        // where the pointer already is waits for a motion that never comes.
        await pollUntil(
          async () => {
            const g = await input.geometry(windowId);
            if (g.x !== expected.x || g.y !== expected.y) {
              await input.moveMouse(target.x + 1, target.y);
              await input.moveMouse(target.x, target.y);
            }
            return g;
          },
          (g) => g.x === expected.x && g.y === expected.y,
          20000,
        );
      } finally {
        await input.mouseUp();
      }
      // Released: moving the pointer on no longer moves the window.
      await input.moveMouse(target.x + 90, target.y + 60);
      const position = await invoke(shell, 'window:outer_position');
      expect(await input.geometry(windowId)).toEqual(expected);
      expect(position).toEqual({ ok: true, value: { x: expected.x, y: expected.y } });
      expect(await shell.command('GET', '/window/rect')).toEqual(expected);
    });

    if (windowManager) {
      // Maximising needs a window manager: without one the request changes nothing on screen.
      it('toggles maximise on a double click, and back on the next one', async () => {
        const before = await input.geometry(windowId);
        await input.moveMouse(before.x + region.x, before.y + region.y);
        await input.doubleClick();
        const maximized = await pollUntil(
          () => invoke(shell, 'window:is_maximized'),
          (r) => r.ok && r.value === true,
        );
        expect(maximized).toEqual({ ok: true, value: true });
        // The user sees the window fill the screen (no panels on this display).
        const full = await pollUntil(
          () => input.geometry(windowId),
          (g) => g.width === 1600 && g.height === 1000,
        );
        expect(full).toEqual({ x: 0, y: 0, width: 1600, height: 1000 });

        // Away from the first spot, so the two clicks are not counted as its third and fourth.
        await input.moveMouse(full.x + region.x + 80, full.y + region.y);
        await input.doubleClick();
        const restored = await pollUntil(
          () => input.geometry(windowId),
          (g) => g.width === before.width && g.height === before.height,
        );
        expect(restored).toEqual(before);
        expect(await invoke(shell, 'window:is_maximized')).toEqual({ ok: true, value: false });
      });
    }
  });
}
