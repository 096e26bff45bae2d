// Job-finished notifications in the real shell, shown by a real notification daemon on a
// private session bus: the page origin may notify; a job of the user's that reaches its final
// status while the window is behind another one or minimised is announced once, in the UI's
// language; a click on the bubble brings the window forward on that job's detail.
import { spawn, type ChildProcess } from 'node:child_process';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { DetailHub } from '../support/detail-hub.ts';
import {
  NotificationDaemon,
  startSessionBus,
  type SessionBus,
} from '../support/desktop-notifications.ts';
import { NativeInput, pollUntil } from '../support/native-input.ts';
import { makeShellHome, waitForBridge } from '../support/shell-bridge.ts';
import {
  navigateIn,
  reloadWith,
  startDefaultBackend,
  type DefaultBackend,
} from '../support/shell-page.ts';
import { ShellSession } from '../support/webdriver.ts';

let hub: DefaultBackend;
let bus: SessionBus;
let daemon: NotificationDaemon;
let shell: ShellSession;
let input: NativeInput;
let windowId: string;

beforeAll(async () => {
  hub = await startDefaultBackend();
  bus = await startSessionBus();
  shell = await ShellSession.start({
    env: { ...makeShellHome('corvane-notify-home-').env, DBUS_SESSION_BUS_ADDRESS: bus.address },
    windowManager: true,
  });
  daemon = await NotificationDaemon.start(bus, shell.displayName);
  input = new NativeInput(shell.displayName);
  await waitForBridge(shell);
  windowId = await input.waitForWindow(await shell.command<string>('GET', '/title'));
}, 300_000);

afterAll(async () => {
  await shell?.stop();
  daemon?.stop();
  bus?.stop();
  await hub?.stop();
});

const activeWindow = () =>
  input.xdotool(['getactivewindow']).then(
    (id) => id.trim(),
    () => '',
  );

/** Another application's window, which takes the focus from ours. */
async function otherWindow(): Promise<ChildProcess> {
  const other = spawn('xmessage', ['-center', 'Another application'], {
    env: { ...process.env, DISPLAY: shell.displayName },
    stdio: 'ignore',
  });
  await pollUntil(activeWindow, (id) => id !== '' && id !== windowId);
  return other;
}

/** The centre of the notification daemon's bubble on the screen, once one is shown. */
async function bubbleCentre(): Promise<{ x: number; y: number }> {
  const bubble = await pollUntil(
    () =>
      input.xdotool(['search', '--onlyvisible', '--classname', 'notification-daemon']).then(
        (out) => out.trim().split('\n')[0] ?? '',
        () => '',
      ),
    (id) => id !== '',
  );
  const g = await input.geometry(bubble);
  return { x: g.x + g.width / 2, y: g.y + g.height / 2 };
}

describe('job-finished notifications in the shell', () => {
  it('are allowed for the page origin', async () => {
    expect(await shell.execute('return location.origin')).toBe('corvane://localhost');
    expect(await shell.execute('return Notification.permission')).toBe('granted');
  });

  it.each([
    {
      away: 'behind another window',
      locale: 'en' as const,
      title: 'Gearbox housing',
      status: 'succeeded',
      summary: 'Job finished: Gearbox housing',
      body: 'Succeeded',
    },
    {
      away: 'minimised',
      locale: 'zh-CN' as const,
      title: '齿轮箱壳体',
      status: 'failed',
      summary: '任务已完成：齿轮箱壳体',
      body: '失败',
    },
  ])(
    'announces a job that ends while the window is $away ($locale) and opens it on a click',
    async ({ away, locale, title, status, summary, body }) => {
      const workerSide = new DetailHub(hub.backend);
      await reloadWith(shell, { locale, session: hub.adminSession });
      await shell.waitFor<boolean>("return !!document.getElementById('side-menu');", 30_000);
      await navigateIn(shell, '/jobs');
      // The job arrives through the user's channel: the page hears its changes from now on.
      const job = await workerSide.createJob(hub.seeded.admin.id, { status: 'running', title });
      await shell.waitFor<boolean>(
        `return !!document.getElementById('job-row-${job.id}');`,
        30_000,
      );

      let other: ChildProcess | undefined;
      if (away === 'minimised') {
        await input.xdotool(['windowminimize', '--sync', windowId]);
      } else {
        other = await otherWindow();
      }
      try {
        await shell.waitFor<boolean>('return !document.hasFocus();');
        const before = daemon.shown().length;
        await workerSide.setStatus(job.id, status);

        const bubble = await bubbleCentre();
        expect(daemon.shown().slice(before)).toEqual([{ summary, body }]);
        await input.moveMouse(bubble.x, bubble.y);
        await input.click();

        expect(await pollUntil(activeWindow, (id) => id === windowId)).toBe(windowId);
        await shell.waitFor<boolean>(
          `return document.hasFocus() && location.pathname === '/jobs/${job.id}' &&
             !!document.querySelector('.ys-job-detail[data-job-id="${job.id}"]');`,
        );
        // One notice for the one job, however many of the page's lists saw it finish.
        expect(daemon.shown().slice(before)).toEqual([{ summary, body }]);
      } finally {
        other?.kill('SIGTERM');
      }
    },
    120_000,
  );
});
