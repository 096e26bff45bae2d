// Window operations for the page's own caption buttons. Only meaningful inside the shell;
// loaded on first use so that a browser never pulls them in.
import { createChannel } from './bridge';
import { invoke } from './commands';

// Sent by the shell after every resize of the window, maximise and restore included.
const WINDOW_RESIZED_EVENT = 'window:resized';

export function minimize(): Promise<null> {
  return invoke('window:minimize');
}

export function toggleMaximize(): Promise<null> {
  return invoke('window:toggle_maximize');
}

export function close(): Promise<null> {
  return invoke('window:close');
}

export async function isMaximized(): Promise<boolean> {
  return (await invoke('window:is_maximized')) === true;
}

/**
 * Calls `callback` at once with the current maximised state and again after every resize of
 * the window (the window system may maximise or restore it without our buttons: snapping,
 * double-clicks on the drag region). Resolves to an unsubscribe function.
 */
export async function onMaximizedChange(
  callback: (maximized: boolean) => void,
): Promise<() => void> {
  let active = true;
  let latest = 0;
  // Resize bursts overlap; only the answer to the newest query may win.
  const refresh = async () => {
    const ticket = ++latest;
    const state = await isMaximized().catch(() => null);
    if (active && state !== null && ticket === latest) callback(state);
  };
  const channel = createChannel<unknown>(() => void refresh());
  const listenerId = await invoke('event:listen', {
    event: WINDOW_RESIZED_EVENT,
    handler: channel,
  });
  await refresh();
  return () => {
    active = false;
    if (listenerId !== null && listenerId !== undefined) {
      void invoke('event:unlisten', { event: WINDOW_RESIZED_EVENT, id: listenerId }).catch(
        () => undefined,
      );
    }
  };
}
