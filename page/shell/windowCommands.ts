// Names of the shell's built-in window commands, in one place.
export const WINDOW_COMMANDS = {
  minimize: 'window_minimize',
  toggleMaximize: 'window_toggle_maximize',
  close: 'window_close',
  isMaximized: 'window_is_maximized',
  // Takes `{ channel }`; the shell sends one message on the channel after every resize.
  listenResized: 'window_listen_resized',
  unlisten: 'window_unlisten',
} as const;

export const OPENER_COMMANDS = {
  openUrl: 'opener_open_url',
} as const;
