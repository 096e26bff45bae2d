// The page's side of the desktop shell's command bridge. The shell injects
// `window.__CORVANE__` into the page origin before any page script runs; its presence is the
// one sign that the page runs inside the shell.

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

/** A channel the shell can send messages through; it serialises as its id. */
export interface ShellChannel<T> {
  onmessage: (message: T) => void;
  readonly id: number;
  toJSON(): string;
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

export function invoke<T = unknown>(
  cmd: string,
  args?: InvokeArgs,
  options?: InvokeOptions,
): Promise<T> {
  const bridge = shellBridge();
  if (!bridge) return Promise.reject(new Error('not running in the desktop shell'));
  return bridge.invoke<T>(cmd, args, options);
}

export function createChannel<T>(onmessage: (message: T) => void): ShellChannel<T> {
  const bridge = shellBridge();
  if (!bridge) throw new Error('not running in the desktop shell');
  return new bridge.Channel<T>(onmessage);
}
