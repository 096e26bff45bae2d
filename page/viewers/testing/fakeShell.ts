// A stand-in for the desktop shell's injected bridge: a downloads folder with some files, the
// save and folder dialogs answering what the test says, and a log of every call.
import type { InvokeArgs, InvokeOptions, ShellBridge } from '../../shell/bridge';

export interface FakeShell {
  bridge: ShellBridge;
  calls: { cmd: string; args?: InvokeArgs; options?: InvokeOptions }[];
  files: Map<string, Uint8Array>;
  /** What the next save or folder dialog answers (null = cancelled). */
  dialogAnswer: string | null;
  /** Paths whose write fails with this text. */
  failingWrites: Map<string, string>;
}

export function fakeShell(downloads = '/home/user/Downloads'): FakeShell {
  const shell: FakeShell = {
    calls: [],
    files: new Map(),
    dialogAnswer: null,
    failingWrites: new Map(),
    bridge: undefined as unknown as ShellBridge,
  };
  const handle = async (cmd: string, args?: InvokeArgs, options?: InvokeOptions) => {
    const json = args as Record<string, unknown> | undefined;
    switch (cmd) {
      case 'path:download_dir':
        return downloads;
      case 'fs:exists':
        return shell.files.has(String(json?.path));
      case 'fs:write_file': {
        const path = decodeURIComponent(options?.headers?.['x-path'] ?? '');
        const failure = shell.failingWrites.get(path);
        if (failure) throw failure;
        shell.files.set(path, args as Uint8Array);
        return null;
      }
      case 'dialog:save':
      case 'dialog:open':
        return shell.dialogAnswer;
      case 'opener:reveal_item_in_dir':
        return null;
      default:
        throw `Command ${cmd} not found`;
    }
  };
  shell.bridge = {
    invoke: (<T>(cmd: string, args?: InvokeArgs, options?: InvokeOptions) => {
      shell.calls.push({ cmd, args, options });
      return handle(cmd, args, options) as Promise<T>;
    }) as ShellBridge['invoke'],
    Channel: class {
      readonly id = 1;
      constructor(public onmessage: (message: unknown) => void = () => {}) {}
      toJSON() {
        return { __corvaneChannel: 1 };
      }
    } as unknown as ShellBridge['Channel'],
  };
  return shell;
}
