// The page's side of the desktop shell's command bridge. The shell injects
// `window.__CORVANE__` into the page origin before any page script runs; its presence is the
// one sign that the page runs inside the shell. Commands are called through `invoke` of
// commands.ts, which knows every command's name and types.

/** A JSON object of named arguments, or raw bytes (`Uint8Array`, `ArrayBuffer`) sent as the body. */
export type InvokeArgs = object;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** A channel the shell can send messages through; as an argument it serialises to its id. */
export interface ShellChannel<T> {
  onmessage: (message: T) => void;
  readonly id: number;
  toJSON(): { __corvaneChannel: number };
}

export interface ShellBridge {
  invoke<T = unknown>(cmd: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T>;
  Channel: new <T>(onmessage?: (message: T) => void) => ShellChannel<T>;
}

declare global {
  interface Window {
    __CORVANE__?: ShellBridge;
  }
}

export function shellBridge(): ShellBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__CORVANE__;
}

/** Decided once, when the page script loads. */
export const inShell: boolean = shellBridge() !== undefined;

export type WindowChrome = 'frameless' | 'browser';
export const windowChrome: WindowChrome = inShell ? 'frameless' : 'browser';

export function createChannel<T>(onmessage: (message: T) => void): ShellChannel<T> {
  const bridge = shellBridge();
  if (!bridge) throw new Error('not running in the desktop shell');
  return new bridge.Channel<T>(onmessage);
}
