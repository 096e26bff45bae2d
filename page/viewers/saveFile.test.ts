import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { fakeShell, type FakeShell } from './testing/fakeShell';

// `inShell` is decided when the bridge module loads, so each test loads the save flow afresh
// after putting (or not putting) the fake bridge in place.
async function loadSaveFile(shell: FakeShell | null) {
  vi.resetModules();
  if (shell) window.__CORVANE__ = shell.bridge;
  else delete window.__CORVANE__;
  return (await import('./saveFile')).saveFile;
}

const blob = () => new Blob([new Uint8Array([1, 2, 3])]);
const written = (shell: FakeShell) =>
  shell.calls.filter((call) => call.cmd === 'fs:write_file').map((call) => call.options?.headers);

afterEach(() => {
  delete window.__CORVANE__;
  vi.restoreAllMocks();
  vi.useRealTimers();
});

describe('saveFile in the desktop shell', () => {
  let shell: FakeShell;
  beforeEach(() => {
    shell = fakeShell();
  });

  it('writes the next free name into the download folder', async () => {
    shell.files.set('/data/out/report.md', new Uint8Array());
    shell.files.set('/data/out/report (2).md', new Uint8Array());
    const saveFile = await loadSaveFile(shell);
    expect(await saveFile(blob(), 'a/b/report.md', '/data/out', false)).toBe(
      '/data/out/report (3).md',
    );
    expect(Array.from(shell.files.get('/data/out/report (3).md')!)).toEqual([1, 2, 3]);
    expect(shell.calls.some((call) => call.cmd.startsWith('dialog:'))).toBe(false);
  });

  it('uses the system downloads folder when no folder is chosen', async () => {
    const saveFile = await loadSaveFile(shell);
    expect(await saveFile(blob(), 'x:y.txt', null, false)).toBe('/home/user/Downloads/x_y.txt');
  });

  it('falls back to the save dialog with a warning when writing fails', async () => {
    shell.failingWrites.set('/home/user/Downloads/r.md', 'failed to open: permission denied');
    shell.dialogAnswer = '/elsewhere/r.md';
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    const saveFile = await loadSaveFile(shell);
    expect(await saveFile(blob(), 'r.md', null, false)).toBe('/elsewhere/r.md');
    expect(warn).toHaveBeenCalledWith(
      'Saving to the download folder failed; asking where to save',
      'failed to open: permission denied',
    );
    const dialog = shell.calls.find((call) => call.cmd === 'dialog:save');
    expect(dialog?.args).toEqual({ defaultPath: '/home/user/Downloads/r.md' });
    expect(shell.files.has('/elsewhere/r.md')).toBe(true);
  });

  it('asks each time when told to, and a cancelled dialog saves nothing', async () => {
    shell.files.set('/d/.env', new Uint8Array());
    shell.dialogAnswer = null;
    const saveFile = await loadSaveFile(shell);
    expect(await saveFile(blob(), '.env', '/d', true)).toBeNull();
    expect(shell.calls.find((call) => call.cmd === 'dialog:save')?.args).toEqual({
      defaultPath: '/d/env',
    });
    expect(written(shell)).toEqual([]);
  });
});

describe('saveFile in a browser', () => {
  it('starts a browser download under the cleaned name and releases the URL after 10 s', async () => {
    vi.useFakeTimers();
    const created = vi.fn(() => 'blob:fake');
    const revoked = vi.fn();
    URL.createObjectURL = created;
    URL.revokeObjectURL = revoked;
    const clicks: { download: string; href: string }[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (
      this: HTMLAnchorElement,
    ) {
      clicks.push({ download: this.download, href: this.href });
    });
    const saveFile = await loadSaveFile(null);
    expect(await saveFile(blob(), 'dir/a?.txt', '/ignored', true)).toBe('a_.txt');
    expect(clicks).toEqual([{ download: 'a_.txt', href: 'blob:fake' }]);
    vi.advanceTimersByTime(9999);
    expect(revoked).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(revoked).toHaveBeenCalledWith('blob:fake');
  });
});
