// The page's save flow in the real shell: files land in the Downloads folder under free names,
// the saved-file action reaches the shell's opener, and asking each time opens the save dialog.
// The flow's own modules are bundled and run in the shell's page origin, next to its bridge.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeShellHome, waitForBridge, type ShellHome } from '../support/shell-bridge.ts';
import { repoRoot } from '../support/paths.ts';
import { ShellSession } from '../support/webdriver.ts';
import { bundlePageScript } from '../support/page-script.ts';

let shell: ShellSession;
let home: ShellHome;

async function bundleSaveFlow(): Promise<string> {
  const viewers = path.join(repoRoot, 'page', 'viewers');
  return bundlePageScript(
    [
      "import { saveFile } from './saveFile.ts';",
      "import { revealInFolder } from './hostFiles.ts';",
      'window.__detailSave = { saveFile, revealInFolder };',
    ],
    viewers,
  );
}

/** Named windows on the shell's display, as "id title" lines. */
function windowTitles(): string[] {
  const tree = execFileSync('xwininfo', ['-root', '-tree', '-display', shell.displayName], {
    encoding: 'utf8',
  });
  return [...tree.matchAll(/^\s+(0x[0-9a-f]+) "([^"]*)"/gm)].map((m) => `${m[1]} ${m[2]}`);
}

/** Whether a window is marked as a dialog for the window manager. */
function isDialog(windowId: string): boolean {
  try {
    const type = execFileSync(
      'xprop',
      ['-display', shell.displayName, '-id', windowId, '_NET_WM_WINDOW_TYPE'],
      { encoding: 'utf8' },
    );
    return type.includes('_NET_WM_WINDOW_TYPE_DIALOG');
  } catch {
    return false;
  }
}

const save = (name: string, text: string, ask: boolean) =>
  shell.executeAsync<{ ok: boolean; value: unknown }>(
    `const [name, text, ask, done] = arguments;
     window.__detailSave.saveFile(new Blob([text]), name, null, ask)
       .then((value) => done({ ok: true, value }), (error) => done({ ok: false, value: String(error) }));`,
    name,
    text,
    ask,
  );

beforeAll(async () => {
  home = makeShellHome('corvane-detail-home-');
  shell = await ShellSession.start({ env: home.env, windowManager: true });
  await waitForBridge(shell);
  await shell.execute(await bundleSaveFlow());
}, 120_000);

afterAll(async () => {
  await shell?.stop();
});

describe('saving files in the shell', () => {
  it('saves into Downloads, the second file of a name with " (2)"', async () => {
    expect(await save('out/report.md', '# one', false)).toEqual({
      ok: true,
      value: path.join(home.downloads, 'report.md'),
    });
    expect(await save('other/report.md', '# two', false)).toEqual({
      ok: true,
      value: path.join(home.downloads, 'report (2).md'),
    });
    expect(readFileSync(path.join(home.downloads, 'report.md'), 'utf8')).toBe('# one');
    expect(readFileSync(path.join(home.downloads, 'report (2).md'), 'utf8')).toBe('# two');
  });

  it('hands "Show in folder" to the shell’s opener', async () => {
    const revealed = await shell.executeAsync<{ ok: boolean; value: unknown }>(
      `const [file, done] = arguments;
       window.__detailSave.revealInFolder(file)
         .then(() => done({ ok: true, value: null }), (error) => done({ ok: false, value: String(error) }));`,
      path.join(home.downloads, 'report.md'),
    );
    // Without a desktop file manager on the test display the opener may report its own failure;
    // what matters is that the shell ran the command rather than refusing it.
    const refused = /^Command .* (not found|not allowed by ACL)$/;
    expect(revealed.ok || !refused.test(String(revealed.value))).toBe(true);
  });

  it('opens the save dialog when asked to, instead of writing', async () => {
    const before = windowTitles();
    void shell
      .execute(`window.__detailSave.saveFile(new Blob(['x']), 'asked.md', null, true);`)
      .catch(() => {});
    const deadline = Date.now() + 15_000;
    let opened: string[] = [];
    while (Date.now() < deadline && opened.length === 0) {
      await new Promise((r) => setTimeout(r, 250));
      opened = windowTitles().filter((title) => !before.includes(title));
    }
    const dialogs = opened.filter((line) => isDialog(line.split(' ')[0]!));
    expect(dialogs.length).toBeGreaterThan(0);
    expect(() => readFileSync(path.join(home.downloads, 'asked.md'))).toThrow();
  });
});
