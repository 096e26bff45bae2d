// A desktop's notification service for a test: a private D-Bus session bus, the freedesktop
// notification daemon on it (drawing its bubbles on the test's X display, where a click on one
// invokes its default action), and a monitor of the bus that records every notification that
// was asked for. The program under test gets the bus's address as DBUS_SESSION_BUS_ADDRESS.
import { execFile, spawn, type ChildProcess } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);
const NOTIFICATION_DAEMON = '/usr/lib/notification-daemon/notification-daemon';
// A signal the test sends itself to see that the monitor hears the bus.
const PROBE = 'com.velk.corvane.test';

export interface SessionBus {
  address: string;
  stop(): void;
}

/** A session bus of its own, with no service started on demand beside the standard ones. */
export async function startSessionBus(): Promise<SessionBus> {
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  const address = await new Promise<string>((resolve, reject) => {
    let out = '';
    bus.stdout!.on('data', (chunk: Buffer) => {
      out += chunk.toString();
      if (out.includes('\n')) resolve(out.split('\n')[0]!.trim());
    });
    bus.once('exit', (code) => reject(new Error(`dbus-daemon ended (${code})`)));
  });
  return { address, stop: () => bus.kill('SIGTERM') };
}

/** A notification as the program asked the service to show it. */
export interface ShownNotification {
  summary: string;
  body: string;
}

export class NotificationDaemon {
  private monitorOutput = '';

  private constructor(
    private readonly daemon: ChildProcess,
    private readonly monitor: ChildProcess,
  ) {
    monitor.stdout!.on('data', (chunk: Buffer) => (this.monitorOutput += chunk.toString()));
  }

  /** Starts the daemon on `bus`, drawing on `display`, once the monitor is listening. */
  static async start(bus: SessionBus, display: string): Promise<NotificationDaemon> {
    const monitor = spawn(
      'dbus-monitor',
      [
        '--address',
        bus.address,
        "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
        `type='signal',interface='${PROBE}'`,
      ],
      { stdio: ['ignore', 'pipe', 'ignore'] },
    );
    const env = { ...process.env, DISPLAY: display, DBUS_SESSION_BUS_ADDRESS: bus.address };
    const daemon = spawn(NOTIFICATION_DAEMON, [], { env, stdio: 'ignore' });
    const started = new NotificationDaemon(daemon, monitor);
    try {
      await started.until(async () => {
        await run('dbus-send', [`--bus=${bus.address}`, '/probe', `${PROBE}.Listening`]);
        return started.monitorOutput.includes(`interface=${PROBE}`);
      }, 'the bus monitor did not start');
      await started.until(async () => {
        const { stdout } = await run('dbus-send', [
          `--bus=${bus.address}`,
          '--print-reply',
          '--dest=org.freedesktop.DBus',
          '/org/freedesktop/DBus',
          'org.freedesktop.DBus.NameHasOwner',
          'string:org.freedesktop.Notifications',
        ]);
        return stdout.includes('boolean true');
      }, 'the notification daemon did not start');
    } catch (error) {
      started.stop();
      throw error;
    }
    return started;
  }

  private async until(ready: () => Promise<boolean>, failure: string): Promise<void> {
    const deadline = Date.now() + 20_000;
    while (!(await ready())) {
      if (Date.now() > deadline || this.daemon.exitCode !== null) throw new Error(failure);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  /**
   * Every notification asked for so far. The monitor prints a Notify call's arguments one a
   * line: application name, replaced id, icon, summary, body, then the actions and hints.
   */
  shown(): ShownNotification[] {
    return this.monitorOutput
      .split(/^method call .*member=Notify$/m)
      .slice(1)
      .map((call) => {
        const strings = [...call.matchAll(/^ {3}string "(.*)"$/gm)].map((m) => m[1]!);
        return { summary: strings[2] ?? '', body: strings[3] ?? '' };
      });
  }

  stop(): void {
    this.daemon.kill('SIGTERM');
    this.monitor.kill('SIGTERM');
  }
}
