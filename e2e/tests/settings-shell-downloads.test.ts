// The downloads panel of the settings view in the real shell: a folder chosen through the real
// folder dialog (answered with keystrokes) is stored and shown, "Use default" returns to the
// system folder, and the next download follows the folder and the ask-each-time switch. The
// panel and the save flow are bundled and run in the shell's page origin, next to its bridge.
import { existsSync, mkdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { NativeInput } from '../support/native-input.ts';
import { repoRoot } from '../support/paths.ts';
import { makeShellHome, waitForBridge, type ShellHome } from '../support/shell-bridge.ts';
import { ShellSession } from '../support/webdriver.ts';
import { bundlePageScript } from '../support/page-script.ts';

let shell: ShellSession;
let input: NativeInput;
let home: ShellHome;

const DIALOG_TITLE = 'Download location';

async function bundlePanel(): Promise<string> {
  return bundlePageScript(
    [
      "import { createElement } from 'react';",
      "import { createRoot } from 'react-dom/client';",
      "import { MantineProvider } from '@mantine/core';",
      "import { changeLanguage, initLocalisation } from './i18n/i18n.ts';",
      "import { DownloadsPanel } from './settings/DownloadsPanel.tsx';",
      "import { currentDownloadPreferences } from './viewers/downloadPrefs.ts';",
      "import { saveFile } from './viewers/saveFile.ts';",
      'initLocalisation();',
      "void changeLanguage('en');",
      "const host = document.createElement('div');",
      "host.id = 'e2e-settings';",
      "host.style.cssText = 'position:fixed;inset:0;z-index:10000;background:#fff;overflow:auto';",
      'document.body.append(host);',
      'createRoot(host).render(createElement(MantineProvider, null, createElement(DownloadsPanel)));',
      // A download as the job files make it: the preferences are read afresh each time.
      'window.__e2eDownload = (name, text) => {',
      '  const { folder, ask } = currentDownloadPreferences();',
      '  return saveFile(new Blob([text]), name, folder, ask);',
      '};',
    ],
    path.join(repoRoot, 'page'),
  );
}

const shownFolder = () =>
  shell.execute<string | null>(
    "return document.getElementById('settings-download-dir')?.textContent ?? null",
  );
const storedFolder = () =>
  shell.execute<string | null>("return localStorage.getItem('corvane-download-dir')");
const click = (id: string) => shell.execute(`document.getElementById('${id}').click()`);
const exists = (id: string) =>
  shell.execute<boolean>(`return document.getElementById('${id}') !== null`);

/** Starts a download without waiting: with asking on, it waits for the save dialog. */
async function startDownload(name: string, text: string): Promise<string> {
  const key = `download-${Date.now()}`;
  await shell.execute(
    `const [key, name, text] = arguments;
     window.__e2eDone = window.__e2eDone || {};
     window.__e2eDone[key] = null;
     window.__e2eDownload(name, text).then(
       (value) => { window.__e2eDone[key] = { ok: true, value }; },
       (error) => { window.__e2eDone[key] = { ok: false, value: String(error) }; });`,
    key,
    name,
    text,
  );
  return key;
}

const windowShown = (title: string) =>
  input.xdotool(['search', '--onlyvisible', '--name', `^${title}$`]).then(
    (out) => out.trim() !== '',
    () => false,
  );

/** Ids of the visible named windows on the shell's display. */
const visibleWindows = () =>
  input.xdotool(['search', '--onlyvisible', '--name', '.']).then(
    (out) => out.trim().split('\n').filter(Boolean),
    () => [] as string[],
  );

const downloadResult = (key: string) =>
  shell.waitFor<{ ok: boolean; value: unknown }>(`return window.__e2eDone['${key}']`, 30_000);

beforeAll(async () => {
  home = makeShellHome('corvane-settings-home-');
  shell = await ShellSession.start({ env: home.env });
  input = new NativeInput(shell.displayName);
  await waitForBridge(shell);
  await shell.execute("localStorage.removeItem('corvane-download-dir')");
  await shell.execute("localStorage.removeItem('corvane-download-ask')");
  await shell.execute(await bundlePanel());
  await shell.waitFor<boolean>(`return document.getElementById('settings-download-dir') !== null`);
}, 120_000);

afterAll(async () => {
  await shell?.stop();
});

describe('download location in the shell', () => {
  it('chooses a folder through the real dialog, downloads into it, and returns to the default', async () => {
    await expect.poll(shownFolder).toBe(home.downloads);
    expect(await exists('settings-download-reset')).toBe(false);

    const results = path.join(home.root, 'results');
    mkdirSync(path.join(results, 'only-child'), { recursive: true });
    await click('settings-download-choose');
    const dialog = await input.waitForWindow(DIALOG_TITLE);
    await input.typePath(dialog, results);
    await input.pressUntil(dialog, 'Return', async () => (await storedFolder()) !== null);
    await input.waitForWindowGone(DIALOG_TITLE);
    // The chooser may complete a lone subfolder into the typed path; either is the user's pick.
    const picked = JSON.parse((await storedFolder())!) as string;
    expect(picked.startsWith(results)).toBe(true);
    await expect.poll(shownFolder).toBe(picked);
    expect(await exists('settings-download-reset')).toBe(true);

    const saved = await downloadResult(await startDownload('report.md', '# into the pick'));
    expect(saved).toEqual({ ok: true, value: path.join(picked, 'report.md') });
    expect(readFileSync(path.join(picked, 'report.md'), 'utf8')).toBe('# into the pick');

    await click('settings-download-reset');
    await expect.poll(shownFolder).toBe(home.downloads);
    expect(await storedFolder()).toBe('null');
    expect(await exists('settings-download-reset')).toBe(false);
    const back = await downloadResult(await startDownload('back.md', '# default'));
    expect(back).toEqual({ ok: true, value: path.join(home.downloads, 'back.md') });
  });

  it('changes nothing when the dialog is cancelled', async () => {
    await click('settings-download-choose');
    const dialog = await input.waitForWindow(DIALOG_TITLE);
    await input.pressUntil(dialog, 'Escape', async () => !(await windowShown(DIALOG_TITLE)));
    expect(await storedFolder()).toBe('null');
    expect(await shownFolder()).toBe(home.downloads);
  });

  it('asks where to save on the next download once the switch is on', async () => {
    await click('settings-download-ask');
    await expect
      .poll(() =>
        shell.execute<string | null>("return localStorage.getItem('corvane-download-ask')"),
      )
      .toBe('true');
    const before = new Set(await visibleWindows());
    const key = await startDownload('asked.md', '# asked');
    let dialog: string | undefined;
    await expect
      .poll(async () => (dialog = (await visibleWindows()).find((id) => !before.has(id))), {
        timeout: 30_000,
      })
      .toBeDefined();
    await input.pressUntil(dialog!, 'Escape', () =>
      shell.execute<boolean>(`return window.__e2eDone['${key}'] !== null`),
    );
    expect(await downloadResult(key)).toEqual({ ok: true, value: null });
    expect(existsSync(path.join(home.downloads, 'asked.md'))).toBe(false);
  });
});
