// Real user input on a test's X display through xdotool (XTEST): keystrokes into native
// dialogs and mouse presses, moves and clicks at screen coordinates. WebDriver's own input
// only reaches the page, never GTK's dialogs or the window's move handling.
import { execFile } from 'node:child_process';

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

export interface Geometry {
  x: number;
  y: number;
  width: number;
  height: number;
}

export class NativeInput {
  constructor(private readonly display: string) {}

  /** Runs xdotool on this display; rejects with its stderr when it fails or overruns. */
  xdotool(args: string[], timeoutMs = 20000): Promise<string> {
    return new Promise((resolve, reject) => {
      execFile(
        'xdotool',
        args,
        { env: { ...process.env, DISPLAY: this.display }, timeout: timeoutMs, encoding: 'utf8' },
        (error, stdout, stderr) => {
          if (error) reject(new Error(`xdotool ${args.join(' ')}: ${stderr || error.message}`));
          else resolve(stdout);
        },
      );
    });
  }

  /** Waits until a visible top-level window titled exactly `title` exists; gives its id. */
  async waitForWindow(title: string, timeoutMs = 30000): Promise<string> {
    const pattern = `^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
    const out = await this.xdotool(
      ['search', '--sync', '--onlyvisible', '--name', pattern],
      timeoutMs,
    );
    const id = out.trim().split('\n')[0];
    if (!id) throw new Error(`no window titled ${title}`);
    return id;
  }

  /** Polls until no visible window titled `title` is left (search exits 1 when none match). */
  async waitForWindowGone(title: string, timeoutMs = 30000): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    const pattern = `^${title.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`;
    for (;;) {
      const found = await this.xdotool(['search', '--onlyvisible', '--name', pattern]).then(
        (out) => out.trim() !== '',
        () => false,
      );
      if (!found) return;
      if (Date.now() > deadline) throw new Error(`window still open: ${title}`);
      await sleep(100);
    }
  }

  /** Gives the keyboard focus to a window (no window manager needed) and waits until it has it. */
  focus(windowId: string): Promise<string> {
    return this.xdotool(['windowfocus', '--sync', windowId]);
  }

  /**
   * What a user does in a GTK file chooser to name a path: Ctrl+L opens the location entry
   * (in a save dialog it is the name entry), Ctrl+A selects what is there and the path is typed
   * over it. Accept with `pressUntil(…, 'Return', …)`.
   */
  async typePath(windowId: string, path: string): Promise<void> {
    await this.focus(windowId);
    await this.xdotool(['key', '--clearmodifiers', 'ctrl+l']);
    await this.xdotool(['key', '--clearmodifiers', 'ctrl+a']);
    await this.xdotool(['type', '--delay', '15', path]);
  }

  /**
   * Presses `key` in a window until `done` holds. GTK's chooser ignores Return while it is
   * still reading the folder the typed path names, so a user (and this) presses again.
   */
  async pressUntil(
    windowId: string,
    key: string,
    done: () => Promise<boolean>,
    timeoutMs = 30000,
  ): Promise<void> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      await this.focus(windowId).catch(() => undefined); // gone once the dialog has closed
      if (await done()) return;
      await this.xdotool(['key', key]);
      const retry = Date.now() + 3000;
      while (Date.now() < retry) {
        if (await done()) return;
        await sleep(100);
      }
      if (Date.now() > deadline) throw new Error(`${key} did not take effect`);
    }
  }

  moveMouse(x: number, y: number): Promise<string> {
    return this.xdotool(['mousemove', '--sync', String(Math.round(x)), String(Math.round(y))]);
  }

  mouseDown(): Promise<string> {
    return this.xdotool(['mousedown', '1']);
  }

  mouseUp(): Promise<string> {
    return this.xdotool(['mouseup', '1']);
  }

  /**
   * A primary-button click the way a hand makes one: the button stays down for `holdMs`
   * (xdotool's own click releases at once, quicker than any user).
   */
  async click(holdMs = 120): Promise<void> {
    await this.mouseDown();
    await sleep(holdMs);
    await this.mouseUp();
  }

  /**
   * Two such clicks within the toolkit's double-click time (400 ms from press to press by
   * default), timed inside one xdotool run: with a run for each press and release, the starts of
   * the processes between the presses fall inside that time, and on a loaded machine they alone
   * can use it up, so that the toolkit sees two single clicks.
   */
  async doubleClick(holdMs = 100): Promise<void> {
    const hold = String(holdMs / 1000);
    const click = ['mousedown', '1', 'sleep', hold, 'mouseup', '1'];
    await this.xdotool([...click, 'sleep', hold, ...click]);
  }

  /** Position and size of a window as the X server reports them. */
  async geometry(windowId: string): Promise<Geometry> {
    const out = await this.xdotool(['getwindowgeometry', '--shell', windowId]);
    const v = Object.fromEntries(
      out
        .trim()
        .split('\n')
        .map((line) => line.split('='))
        .map(([k, val]) => [k, Number(val)]),
    );
    return { x: v.X, y: v.Y, width: v.WIDTH, height: v.HEIGHT };
  }
}

/** Polls `probe` until `done` accepts its value; gives the last value (the caller asserts on it). */
export async function pollUntil<T>(
  probe: () => Promise<T>,
  done: (v: T) => boolean,
  timeoutMs = 15000,
): Promise<T> {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const v = await probe();
    if (done(v) || Date.now() > deadline) return v;
    await sleep(100);
  }
}
