// Every command the desktop shell answers, in one table: the program's own commands and the
// built-in commands of the window framework's facilities, whether the page may call each (own
// commands always; built-in ones only as far as the main window's capability grants), and, for
// those it may call, what they take and give. `invoke` below is the page's only way to call one.
import { shellBridge, type InvokeOptions, type ShellChannel } from './bridge';

export type CommandOrigin = 'own' | 'built_in';

/** A command the page may call; `signature` is never set, it only carries the types. */
interface Callable<Args, Result, Headers> {
  readonly origin: CommandOrigin;
  readonly allowed: true;
  readonly signature?: (args: Args, headers: Headers) => Result;
}

/** A command the shell knows but refuses to this page ("not allowed by ACL"). */
interface Refused {
  readonly origin: 'built_in';
  readonly allowed: false;
}

const own = <Args = undefined, Result = null, Headers = undefined>(): Callable<
  Args,
  Result,
  Headers
> => ({ origin: 'own', allowed: true });

const granted = <Args = undefined, Result = null, Headers = undefined>(): Callable<
  Args,
  Result,
  Headers
> => ({ origin: 'built_in', allowed: true });

const refused = (): Refused => ({ origin: 'built_in', allowed: false });

/** Raw bytes sent as the request body, with their fields in request headers. */
export type RawBody = Uint8Array | ArrayBuffer;

/** Offered by `app_update_check`, or null when nothing newer is offered. */
export interface AppUpdateInfo {
  version: string;
  currentVersion: string;
  notes: string | null;
  date: string | null;
}

/** The messages `app_update_install` sends into its progress channel, in this order. */
export type AppUpdateProgress =
  | { event: 'started'; data: { total: number | null } }
  | { event: 'progress'; data: { downloaded: number } }
  | { event: 'finished' };

export interface WebUpdateStatus {
  appVersion: string;
  nativeApi: number;
  embeddedWebVersion: string;
  webVersion: string;
  fromUpdate: boolean;
  staged: string | null;
  dev: boolean;
  portable: boolean;
}

/** The headers that name a web bundle sent to `web_update_install`. */
export interface WebBundleHeaders {
  'x-version': string;
  'x-signature': string;
  /** Decimal. */
  'x-native-api': string;
}

export interface DialogOptions {
  title?: string;
  defaultPath?: string | null;
  directory?: boolean;
  multiple?: boolean;
  /** Accepted; a picked folder always covers everything below it. */
  recursive?: boolean;
  filters?: { name: string; extensions: string[] }[];
}

export interface FileOpenOptions {
  read?: boolean;
  write?: boolean;
  append?: boolean;
  create?: boolean;
  truncate?: boolean;
  createNew?: boolean;
}

export interface FileStat {
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
  size: number;
  /** Milliseconds since the epoch, or null when unknown. */
  mtime: number | null;
}

/** A whole file as text, or (as raw bytes) with its path percent-encoded in `x-path`. */
export type WriteFileArgs = { path: string; contents: string; append?: boolean } | RawBody;
export interface WriteFileHeaders {
  'x-path': string;
  'x-append'?: 'true';
}

export interface Size {
  width: number;
  height: number;
}

export interface Position {
  x: number;
  y: number;
}

export interface Monitor {
  name: string;
  size: Size;
  position: Position;
  scaleFactor: number;
}

export interface EventMessage {
  event: string;
  payload?: unknown;
}

export const SHELL_COMMANDS = {
  // The program's own commands.
  app_update_check: own<{ endpoint: string }, AppUpdateInfo | null>(),
  app_update_install: own<{ endpoint: string; onProgress: ShellChannel<AppUpdateProgress> }>(),
  web_update_status: own<undefined, WebUpdateStatus>(),
  web_update_confirm: own(),
  /** Answers the installed version. */
  web_update_install: own<RawBody, string, WebBundleHeaders>(),
  web_update_apply: own(),
  web_update_reset: own(),
  /** Never answers: the process restarts. */
  app_restart: own<undefined, never>(),
  /** Opens the print dialog; the path is not used. */
  export_pdf: own<{ path: string | null }, 'printDialog'>(),

  // The calling window.
  'window:minimize': granted(),
  'window:toggle_maximize': granted(),
  'window:close': granted(),
  'window:start_dragging': granted(),
  'window:is_maximized': granted<undefined, boolean>(),
  'window:is_minimized': granted<undefined, boolean>(),
  'window:is_fullscreen': granted<undefined, boolean>(),
  'window:is_focused': granted<undefined, boolean>(),
  'window:is_visible': granted<undefined, boolean>(),
  'window:inner_size': granted<undefined, Size>(),
  'window:outer_size': granted<undefined, Size>(),
  'window:inner_position': granted<undefined, Position>(),
  'window:outer_position': granted<undefined, Position>(),
  'window:scale_factor': granted<undefined, number>(),
  'window:current_monitor': granted<undefined, Monitor | null>(),
  'window:title': granted<undefined, string>(),
  'window:theme': granted<undefined, 'dark' | 'light'>(),
  'window:set_title': refused(),
  'window:set_size': refused(),
  'window:set_position': refused(),
  'window:set_fullscreen': refused(),
  'window:set_always_on_top': refused(),
  'window:hide': refused(),
  'window:show': refused(),
  'window:maximize': refused(),
  'window:unmaximize': refused(),
  'window:destroy': refused(),
  'window:create': refused(),

  // Dialogs; a pick joins the file scope. Null when the user cancels.
  'dialog:open': granted<DialogOptions, string | string[] | null>(),
  'dialog:save': granted<DialogOptions, string | null>(),
  'dialog:message': refused(),
  'dialog:ask': refused(),
  'dialog:confirm': refused(),

  // Files inside the scope: the Downloads folder and what the user picked.
  'fs:exists': granted<{ path: string }, boolean>(),
  'fs:stat': granted<{ path: string }, FileStat>(),
  /** Answers a resource id for `fs:write` and `resources:close`. */
  'fs:open': granted<{ path: string; options?: FileOpenOptions }, number>(),
  /** Answers the number of bytes written. */
  'fs:write': granted<RawBody, number, { 'x-rid': string }>(),
  'fs:write_file': granted<WriteFileArgs, null, WriteFileHeaders | undefined>(),
  'fs:read_file': refused(),
  'fs:read_text_file': refused(),
  'fs:read': refused(),
  'fs:read_dir': refused(),
  'fs:remove': refused(),
  'fs:rename': refused(),
  'fs:mkdir': refused(),
  'fs:copy_file': refused(),
  'fs:truncate': refused(),
  'fs:watch': refused(),

  // The system's handlers: http, https, mailto and tel URLs; showing a file in its folder.
  'opener:open_url': granted<{ url: string }>(),
  'opener:reveal_item_in_dir': granted<{ path: string }>(),
  'opener:open_path': refused(),

  // Framework defaults.
  'path:download_dir': granted<undefined, string>(),
  'app:info': granted<undefined, { name: string; version: string; identifier: string }>(),
  /** Answers a listener id; each event arrives as one message on the channel. */
  'event:listen': granted<{ event: string; handler: ShellChannel<unknown> }, number>(),
  'event:unlisten': granted<{ event: string; id: number }>(),
  'event:emit': granted<EventMessage>(),
  'event:emit_to': granted<EventMessage>(),
  'resources:close': granted<{ rid: number }>(),

  // The page updates the application through app_update_check and app_update_install only.
  'updater:check': refused(),
  'updater:download': refused(),
  'updater:install': refused(),
  'updater:download_and_install': refused(),
} as const;

export type ShellCommand = keyof typeof SHELL_COMMANDS;

/** The commands the page may call. */
export type CallableCommand = {
  [C in ShellCommand]: (typeof SHELL_COMMANDS)[C] extends { allowed: true } ? C : never;
}[ShellCommand];

type Signature<C extends CallableCommand> =
  (typeof SHELL_COMMANDS)[C] extends Callable<infer Args, infer Result, infer Headers>
    ? { args: Args; result: Result; headers: Headers }
    : never;

export type CommandArgs<C extends CallableCommand> = Signature<C>['args'];
export type CommandResult<C extends CallableCommand> = Signature<C>['result'];
export type CommandHeaders<C extends CallableCommand> = Signature<C>['headers'];

/** What follows the name: the arguments (optional when there are none), then the headers. */
type InvokeRest<Args, Headers> = [Headers] extends [undefined]
  ? undefined extends Args
    ? [args?: Args]
    : [args: Args]
  : undefined extends Headers
    ? [args: Args, options?: { headers?: Exclude<Headers, undefined> }]
    : [args: Args, options: { headers: Headers }];

/** Calls a command of the shell; fails outside the shell and with the shell's error text. */
export function invoke<C extends CallableCommand>(
  cmd: C,
  ...rest: InvokeRest<CommandArgs<C>, CommandHeaders<C>>
): Promise<CommandResult<C>> {
  const bridge = shellBridge();
  if (!bridge) return Promise.reject(new Error('not running in the desktop shell'));
  const [args, options] = rest as [object?, InvokeOptions?];
  return bridge.invoke<CommandResult<C>>(cmd, args, options);
}

/** The table as plain records, in name order: the form the shell's own table is listed in. */
export function commandTable(): { name: ShellCommand; origin: CommandOrigin; allowed: boolean }[] {
  return (Object.keys(SHELL_COMMANDS) as ShellCommand[]).sort().map((name) => ({
    name,
    origin: SHELL_COMMANDS[name].origin,
    allowed: SHELL_COMMANDS[name].allowed,
  }));
}
