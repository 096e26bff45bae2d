// The opener's link behaviour: a link that would open a new window (target _blank, Ctrl or
// Shift held) with an http(s), mailto or tel address goes to the system's default handler.
// The test home registers a stand-in handler that records what it was given.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { makeShellHome, waitForBridge, type ShellHome } from '../support/shell-bridge.ts';
import { ShellSession } from '../support/webdriver.ts';

const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';

function registerRecordingHandler(home: ShellHome): string {
  const log = path.join(home.root, 'opened.txt');
  const script = path.join(home.root, 'record-url.sh');
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`, { mode: 0o755 });
  const apps = path.join(home.env.XDG_DATA_HOME, 'applications');
  mkdirSync(apps, { recursive: true });
  writeFileSync(
    path.join(apps, 'e2e-recorder.desktop'),
    `[Desktop Entry]\nType=Application\nName=Recorder\nExec=${script} %u\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n',
  );
  mkdirSync(home.env.XDG_CONFIG_HOME, { recursive: true });
  writeFileSync(
    path.join(home.env.XDG_CONFIG_HOME, 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=e2e-recorder.desktop\n' +
      'x-scheme-handler/https=e2e-recorder.desktop\nx-scheme-handler/mailto=e2e-recorder.desktop\n',
  );
  return log;
}

describe("the opener's link behaviour", () => {
  let shell: ShellSession;
  let log: string;

  beforeAll(async () => {
    const home = makeShellHome();
    log = registerRecordingHandler(home);
    shell = await ShellSession.start({ env: home.env });
    await waitForBridge(shell);
  });
  afterAll(async () => {
    await shell?.stop();
  });

  const addLink = (id: string, href: string, target?: string) =>
    shell.execute(
      `const a = document.createElement('a');
       a.id = arguments[0]; a.href = arguments[1]; a.textContent = arguments[0];
       if (arguments[2]) a.target = arguments[2];
       a.style.cssText = 'position:fixed;left:20px;z-index:99999;display:block;padding:8px;background:#fff';
       a.style.top = (20 + document.querySelectorAll('a[id^=link-]').length * 40) + 'px';
       document.body.appendChild(a); return null;`,
      id,
      href,
      target ?? null,
    );
  const click = async (id: string) => {
    const el = await shell.command<Record<string, string>>('POST', '/element', {
      using: 'css selector',
      value: `#${id}`,
    });
    await shell.command('POST', `/element/${el[ELEMENT]}/click`, {});
  };
  const opened = async (count: number) => {
    for (let i = 0; i < 100; i++) {
      if (existsSync(log) && readFileSync(log, 'utf8').trim().split('\n').length >= count) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    return existsSync(log) ? readFileSync(log, 'utf8').trim().split('\n') : [];
  };

  it('hands a target=_blank https link to the system and stays on the page', async () => {
    await addLink('link-blank', 'https://example.com/docs?x=1', '_blank');
    await click('link-blank');
    expect(await opened(1)).toEqual(['https://example.com/docs?x=1']);
    expect(await shell.command('GET', '/url')).toBe('corvane://localhost/index.html');
  });

  it('leaves other schemes and plain same-window links to the page', async () => {
    await addLink('link-file', 'file:///etc/hostname', '_blank');
    await shell.execute(
      'window.__plainClicks = 0;' +
        "document.addEventListener('click', (e) => { if (e.target.id === 'link-plain') { window.__plainClicks++; e.preventDefault(); } }, true); return null;",
    );
    await addLink('link-plain', 'https://example.com/same-window');
    await click('link-file');
    await click('link-plain');
    await new Promise((r) => setTimeout(r, 1000));
    expect(await opened(1)).toEqual(['https://example.com/docs?x=1']);
    expect(await shell.execute('return window.__plainClicks')).toBe(1);
  });
});
