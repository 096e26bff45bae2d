// Window operations for the page's own caption buttons. Only meaningful inside the shell;
// loaded on first use so that a browser never pulls them in.
import { createChannel, invoke } from './bridge';
import { EVENT_COMMANDS, WINDOW_COMMANDS, WINDOW_RESIZED_EVENT } from './windowCommands';

export function minimize(): Promise<void> {
  return invoke(WINDOW_COMMANDS.minimize);
}

export function toggleMaximize(): Promise<void> {
  return invoke(WINDOW_COMMANDS.toggleMaximize);
}

export function close(): Promise<void> {
  return invoke(WINDOW_COMMANDS.close);
}

export async function isMaximized(): Promise<boolean> {
  return (await invoke<boolean>(WINDOW_COMMANDS.isMaximized)) === true;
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
  const listenerId = await invoke<number | null>(EVENT_COMMANDS.listen, {
    event: WINDOW_RESIZED_EVENT,
    handler: channel,
  });
  await refresh();
  return () => {
    active = false;
    if (listenerId !== null && listenerId !== undefined) {
      void invoke(EVENT_COMMANDS.unlisten, { event: WINDOW_RESIZED_EVENT, id: listenerId }).catch(
        () => undefined,
      );
    }
  };
}
