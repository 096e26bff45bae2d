// A stand-in for the shell's update commands: answers the status it is given, records every
// call (raw bodies and headers included) and lets a test script the answers of the rest.
import type { ShellBridge, ShellChannel } from '../../shell/bridge';
import type { AppUpdateProgress, WebUpdateStatus } from '../../shell/commands';

export interface FakeCall {
  cmd: string;
  args: unknown;
  headers?: Record<string, string>;
}

export type Answer = (call: FakeCall, channel?: ShellChannel<AppUpdateProgress>) => unknown;

export function builtInStatus(fields: Partial<WebUpdateStatus> = {}): WebUpdateStatus {
  return {
    appVersion: '0.2.2',
    nativeApi: 1,
    embeddedWebVersion: '0.2.1',
    webVersion: '0.2.1',
    fromUpdate: false,
    staged: null,
    dev: false,
    portable: false,
    ...fields,
  };
}

export function fakeUpdateShell(status: WebUpdateStatus = builtInStatus()) {
  const calls: FakeCall[] = [];
  const answers = new Map<string, Answer>();
  const shell = {
    calls,
    answers,
    status,
    called: (cmd: string) => calls.filter((c) => c.cmd === cmd),
    remove: () => {
      delete window.__CORVANE__;
    },
  };
  let nextId = 1;
  class Channel<T> implements ShellChannel<T> {
    readonly id = nextId++;
    constructor(public onmessage: (message: T) => void = () => undefined) {}
    toJSON() {
      return { __corvaneChannel: this.id };
    }
  }
  const bridge: ShellBridge = {
    invoke: async <T>(
      cmd: string,
      args?: unknown,
      options?: { headers?: Record<string, string> },
    ) => {
      const call = { cmd, args, headers: options?.headers };
      calls.push(call);
      const answer = answers.get(cmd);
      if (answer) {
        const channel = (args as { onProgress?: ShellChannel<AppUpdateProgress> } | undefined)
          ?.onProgress;
        return (await answer(call, channel)) as T;
      }
      if (cmd === 'web_update_status') return structuredClone(shell.status) as T;
      if (cmd === 'web_update_install') return (options?.headers?.['x-version'] ?? null) as T;
      return null as T;
    },
    Channel: Channel as ShellBridge['Channel'],
  };
  window.__CORVANE__ = bridge;
  return shell;
}
