// A stand-in for the object the shell injects into the page, enough for the window's own
// controls: records calls and lets tests push resize messages and flip the window's maximised
// state.
import type { ShellBridge, ShellChannel } from '../shell/bridge';

export type FakeWindowShell = ReturnType<typeof fakeWindowShell>;

export function fakeWindowShell() {
  const calls: { cmd: string; args: unknown }[] = [];
  const channels: ShellChannel<unknown>[] = [];
  let maximized = false;
  let nextId = 1;
  class Channel<T> implements ShellChannel<T> {
    readonly id = nextId++;
    constructor(public onmessage: (message: T) => void = () => undefined) {
      channels.push(this as unknown as ShellChannel<unknown>);
    }
    toJSON() {
      return { __corvaneChannel: this.id };
    }
  }
  const bridge: ShellBridge = {
    invoke: async <T>(cmd: string, args?: unknown) => {
      calls.push({ cmd, args });
      if (cmd === 'window:is_maximized') return maximized as T;
      if (cmd === 'window:toggle_maximize') maximized = !maximized;
      if (cmd === 'event:listen') return 7 as T;
      return null as T;
    },
    Channel: Channel as ShellBridge['Channel'],
  };
  return {
    bridge,
    calls,
    resizeBySystem(value: boolean) {
      maximized = value;
      channels.forEach((c) => c.onmessage({}));
    },
  };
}
