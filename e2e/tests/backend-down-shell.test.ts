// Views that load data, in the real shell (WebKit's own fetch, whose failures read differently
// from Chromium's), with the backend stopped and then hung (a listener on its port that never
// answers): each shows its failure in plain words, with Retry, within about ten seconds, and
// never an empty state or an empty form in its place.
import net from 'node:net';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { en } from '../../page/i18n/locales/en.ts';
import { DetailHub } from '../support/detail-hub.ts';
import { loadingViews, type ViewCase } from '../support/loading-views.ts';
import { makeShellHome, waitForBridge } from '../support/shell-bridge.ts';
import { reloadWith, startDefaultBackend, type DefaultBackend } from '../support/shell-page.ts';
import { ShellSession } from '../support/webdriver.ts';

let hub: DefaultBackend;
let shell: ShellSession;
let jobId = '';

beforeAll(async () => {
  hub = await startDefaultBackend();
  jobId = (await new DetailHub(hub.backend).createJob(hub.seeded.admin.id, { title: 'Bracket' }))
    .id;
  shell = await ShellSession.start({ env: makeShellHome('corvane-down-home-').env });
  await waitForBridge(shell);
  await reloadWith(shell, { locale: 'en', session: hub.adminSession });
  await shell.waitFor<boolean>("return !!document.getElementById('side-menu');", 30_000);
  await hub.backend.stop();
}, 300_000);

afterAll(async () => {
  await shell?.stop();
  await hub?.stop();
});

// The shell's fetch fails the same way for every view: three of them stand for all.
const VIEWS = loadingViews(() => jobId).filter(([name]) =>
  ['job list', 'job detail', 'new job'].includes(name),
);

/**
 * Opens the view in a new document (nothing cached: the document starts on another view) and
 * gives what showed and how soon, in the page's own clock, after the move to the view (when its
 * requests start).
 */
async function openFailing(view: ViewCase) {
  await shell.command('POST', '/url', { url: 'corvane://localhost/workers' });
  await shell.waitFor<boolean>("return !!document.getElementById('side-menu');", 30_000);
  const seconds = await shell.executeAsync<number>(
    `const [path, failed, done] = arguments;
     const started = performance.now();
     const observer = new MutationObserver(() => {
       if (!document.querySelector(failed)) return;
       observer.disconnect();
       done((performance.now() - started) / 1000);
     });
     observer.observe(document.body, { childList: true, subtree: true });
     history.pushState(null, '', path);
     dispatchEvent(new PopStateEvent('popstate'));`,
    view.path(),
    view.failed,
  );
  const shown = await shell.execute<{
    role: string | null;
    text: string;
    details: string;
    retry: boolean;
    instead: string[];
  }>(
    `const [failed, retry, never] = arguments;
     const box = document.querySelector(failed);
     return {
       role: box.getAttribute('role'),
       text: box.querySelector('.ys-error-text')?.textContent ?? '',
       details: box.querySelector('.ys-error-details')?.textContent ?? '',
       retry: !!document.querySelector(retry)?.checkVisibility(),
       instead: never.filter((selector) => document.querySelector(selector)),
     };`,
    view.failed,
    view.retry,
    view.never,
  );
  return { seconds, ...shown };
}

describe('in the shell, with the backend stopped', () => {
  it.each(VIEWS)('the %s says it cannot reach the server, with Retry', async (_, view) => {
    const shown = await openFailing(view);
    expect(shown).toMatchObject({
      role: 'alert',
      text: en.common.errors.unreachable,
      retry: true,
      instead: [],
    });
    expect(shown.details).toMatch(/\S/);
    expect(shown.seconds).toBeLessThan(10);
  });
});

describe('in the shell, with the backend hung', () => {
  let silent: net.Server;
  const held: net.Socket[] = [];

  beforeAll(async () => {
    silent = net.createServer((socket) => held.push(socket));
    await new Promise<void>((resolve) =>
      silent.listen(Number(new URL(hub.backend.url).port), '127.0.0.1', resolve),
    );
  });

  afterAll(async () => {
    for (const socket of held) socket.destroy();
    await new Promise((resolve) => silent?.close(resolve));
  });

  it.each(VIEWS)(
    'the %s says the server did not answer, within about ten seconds',
    async (_, view) => {
      const shown = await openFailing(view);
      expect(shown).toMatchObject({
        role: 'alert',
        text: en.common.errors.timeout,
        retry: true,
        instead: [],
      });
      expect(shown.seconds).toBeLessThan(12);
    },
    30_000,
  );
});
