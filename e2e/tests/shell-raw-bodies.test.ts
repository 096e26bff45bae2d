// Byte bodies of bridge calls: with the web-process extension beside the executable they are
// handed over in memory files; a copy of the executable without it sends them as scheme
// requests. Both must deliver exactly the bytes the page passed, views and offsets included.
import { copyFileSync, mkdtempSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { artifactsDir, shellBinary } from '../support/paths.ts';
import { processesWithEnv } from '../support/processes.ts';
import { makeShellHome, waitForBridge, type ShellHome } from '../support/shell-bridge.ts';
import { ShellSession } from '../support/webdriver.ts';

// Writes every byte value, 16 KiB times over, from the middle of a larger buffer, as a view
// and as a sliced ArrayBuffer; reports the replies and whether the page can see the transport.
const writeBothForms = `
  const [downloads, done] = arguments;
  const backing = new Uint8Array(4 * 1024 * 1024 + 100);
  for (let i = 0; i < backing.length; i++) backing[i] = (i - 50) & 255;
  const view = backing.subarray(50, 50 + 4 * 1024 * 1024);
  const buffer = backing.slice(50, 50 + 4 * 1024 * 1024).buffer;
  const write = (name, body) => window.__CORVANE__.invoke('fs:write_file', body, {
    headers: { 'x-path': encodeURIComponent(downloads + '/' + name) } });
  Promise.all([write('view.bin', view), write('buffer.bin', buffer)])
    .then((replies) => done({
      replies,
      transportVisible: typeof window.__corvaneRawBodyTransport !== 'undefined',
    }), (error) => done({ error: String(error) }));`;

interface Outcome {
  replies?: unknown[];
  transportVisible?: boolean;
  error?: string;
}

// The web processes of the shell that runs with `homeRoot` as HOME, and which of them loaded
// the extension.
function webProcesses(homeRoot: string): { all: number; withExtension: number } {
  const pids = processesWithEnv(`HOME=${homeRoot}`, (pid) =>
    readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('WebKitWebProcess'),
  );
  const loaded = pids.filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/maps`, 'utf8').includes('libcorvane_raw_body_extension.so');
    } catch {
      return false; // ended meanwhile
    }
  });
  return { all: pids.length, withExtension: loaded.length };
}

// Replaces fetch and JSON.stringify as a hostile page script could, then calls the bridge with
// JSON and with bytes: whatever the replacements saw must not include the invoke key.
const spyOnGlobals = `
  const [done] = arguments;
  const seen = [];
  const realFetch = window.fetch;
  const realStringify = JSON.stringify;
  window.fetch = (...a) => { seen.push(realStringify(a)); return realFetch(...a); };
  JSON.stringify = (...a) => { const t = realStringify(...a); seen.push(t); return t; };
  Promise.allSettled([
    window.__CORVANE__.invoke('path:download_dir'),
    window.__CORVANE__.invoke('web_update_install', new Uint8Array([1])),
  ]).then(() => {
    window.fetch = realFetch;
    JSON.stringify = realStringify;
    done(seen);
  });`;

function expectBytesWritten(home: ShellHome, outcome: Outcome) {
  expect(outcome.error).toBeUndefined();
  expect(outcome.replies).toEqual([null, null]);
  for (const name of ['view.bin', 'buffer.bin']) {
    const bytes = readFileSync(path.join(home.downloads, name));
    expect(bytes.length).toBe(4 * 1024 * 1024);
    const wrong = bytes.findIndex((b, i) => b !== (i & 255));
    expect(wrong, `${name}: first wrong byte`).toBe(-1);
  }
}

describe('byte bodies through the bridge', () => {
  let home: ShellHome;
  let shell: ShellSession;

  beforeAll(async () => {
    home = makeShellHome();
    shell = await ShellSession.start({ env: home.env });
    await waitForBridge(shell);
  });
  afterAll(async () => {
    await shell?.stop();
  });

  it('hands them over intact, out of the page scripts reach', async () => {
    const outcome = await shell.executeAsync<Outcome>(writeBothForms, home.downloads);
    expectBytesWritten(home, outcome);
    expect(outcome.transportVisible).toBe(false);
    const processes = webProcesses(home.root);
    expect(processes.withExtension).toBeGreaterThan(0);
  });

  it('keeps the invoke key from page scripts that replace fetch or JSON', async () => {
    // The spies see every call on the page: let the page's own start-up finish first (its screen
    // has taken over the document's copy), so that what they see is the bridge's alone.
    await shell.waitFor<boolean>(
      "return !!document.getElementById('signin-screen') && !document.getElementById('first-screen')",
      30_000,
    );
    expect(await shell.executeAsync<string[]>(spyOnGlobals)).toEqual([]);
  });

  it('reports a failing command through the hand-over as the command’s text', async () => {
    const result = await shell.executeAsync<unknown>(
      `const [done] = arguments;
       window.__CORVANE__.invoke('web_update_install', new Uint8Array([80, 75]))
         .then((v) => done({ value: v }), (e) => done({ error: e }));`,
    );
    expect(result).toEqual({ error: 'missing x-version' });
  });
});

describe('byte bodies from a copy of the shell without the extension', () => {
  let home: ShellHome;
  let shell: ShellSession;

  beforeAll(async () => {
    home = makeShellHome();
    const lone = mkdtempSync(path.join(artifactsDir, 'lone-shell-'));
    copyFileSync(shellBinary, path.join(lone, 'corvane'));
    shell = await ShellSession.start({ env: home.env, binary: path.join(lone, 'corvane') });
    await waitForBridge(shell);
  });
  afterAll(async () => {
    await shell?.stop();
  });

  it('sends them as scheme requests, with the same bytes arriving', async () => {
    const outcome = await shell.executeAsync<Outcome>(writeBothForms, home.downloads);
    expectBytesWritten(home, outcome);
    const processes = webProcesses(home.root);
    expect(processes.all).toBeGreaterThan(0);
    expect(processes.withExtension).toBe(0);
  });

  it('keeps the invoke key from page scripts that replace fetch or JSON', async () => {
    // The spies see every call on the page: let the page's own start-up finish first (its screen
    // has taken over the document's copy), so that what they see is the bridge's alone.
    await shell.waitFor<boolean>(
      "return !!document.getElementById('signin-screen') && !document.getElementById('first-screen')",
      30_000,
    );
    expect(await shell.executeAsync<string[]>(spyOnGlobals)).toEqual([]);
  });
});
