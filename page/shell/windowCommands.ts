// Names of the shell's built-in commands the frame uses, in one place.
export const WINDOW_COMMANDS = {
  minimize: 'window:minimize',
  toggleMaximize: 'window:toggle_maximize',
  close: 'window:close',
  isMaximized: 'window:is_maximized',
} as const;

// Event subscriptions: `event:listen` takes `{ event, handler }` (a channel that receives one
// message per event) and answers a listener id; `event:unlisten` takes `{ event, id }`.
export const EVENT_COMMANDS = {
  listen: 'event:listen',
  unlisten: 'event:unlisten',
} as const;

// Sent by the shell after every resize of the window, maximise and restore included.
export const WINDOW_RESIZED_EVENT = 'window:resized';

export const OPENER_COMMANDS = {
  openUrl: 'opener:open_url',
} as const;
