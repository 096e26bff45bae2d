// A small W3C WebDriver client for WebKitWebDriver, which drives the real shell window
// (the shell accepts automation when started with --automation).
import { spawn, type ChildProcess } from 'node:child_process';
import net from 'node:net';
import { shellBinary } from './paths.ts';
import { startXvfb, type Display } from './xvfb.ts';

async function freePort(): Promise<number> {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address() as net.AddressInfo;
      s.close(() => resolve(port));
    });
  });
}

export class WebDriverError extends Error {
  constructor(
    readonly error: string,
    message: string,
  ) {
    super(`${error}: ${message}`);
  }
}

export interface ShellSessionOptions {
  args?: string[];
  env?: Record<string, string>;
  binary?: string;
  /** Runs openbox on the display, for window states (maximised) that need a window manager. */
  windowManager?: boolean;
}

export class ShellSession {
  private constructor(
    private readonly base: string,
    readonly id: string,
    private readonly driver: ChildProcess,
    private readonly display: Display,
    readonly driverLog: () => string,
    private readonly windowManager?: ChildProcess,
  ) {}

  static async start(options: ShellSessionOptions = {}): Promise<ShellSession> {
    const display = await startXvfb();
    const windowManager = options.windowManager
      ? spawn('openbox', ['--sm-disable'], {
          env: { ...process.env, DISPLAY: display.name },
          stdio: 'ignore',
        })
      : undefined;
    const port = await freePort();
    let log = '';
    const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
      env: { ...process.env, ...options.env, DISPLAY: display.name },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const keep = (d: Buffer) => (log = (log + d.toString()).slice(-20000));
    driver.stdout?.on('data', keep);
    driver.stderr?.on('data', keep);
    const base = `http://127.0.0.1:${port}`;
    for (let i = 0; ; i++) {
      try {
        if ((await fetch(`${base}/status`)).ok) break;
      } catch {
        if (i > 100) throw new Error(`WebKitWebDriver did not start:\n${log}`);
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    const res = await fetch(`${base}/session`, {
      method: 'POST',
      headers: { 'content-type': 'application/json' },
      body: JSON.stringify({
        capabilities: {
          alwaysMatch: {
            'webkitgtk:browserOptions': {
              binary: options.binary ?? shellBinary,
              args: ['--automation', ...(options.args ?? [])],
            },
          },
        },
      }),
    });
    const body = (await res.json()) as {
      value: { sessionId?: string; error?: string; message?: string };
    };
    if (!body.value.sessionId) {
      driver.kill();
      windowManager?.kill('SIGTERM');
      await display.stop();
      throw new Error(`no session: ${JSON.stringify(body.value)}\n${log}`);
    }
    return new ShellSession(base, body.value.sessionId, driver, display, () => log, windowManager);
  }

  get displayName(): string {
    return this.display.name;
  }

  async command<T>(method: string, path: string, payload?: unknown): Promise<T> {
    const res = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'content-type': 'application/json' },
      body: payload === undefined ? undefined : JSON.stringify(payload),
    });
    const body = (await res.json()) as { value: T & { error?: string; message?: string } };
    if (!res.ok) {
      const v = body.value as { error?: string; message?: string };
      throw new WebDriverError(v.error ?? String(res.status), v.message ?? '');
    }
    return body.value;
  }

  /** Runs `script` (a function body) in the page and returns its result. */
  execute<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.command<T>('POST', '/execute/sync', { script, args });
  }

  /** Like execute, for scripts that call `arguments[arguments.length - 1](result)`. */
  executeAsync<T>(script: string, ...args: unknown[]): Promise<T> {
    return this.command<T>('POST', '/execute/async', { script, args });
  }

  async waitFor<T>(script: string, timeoutMs = 15000): Promise<T> {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.execute<T>(script);
      if (v) return v;
      if (Date.now() > deadline) throw new Error(`timed out waiting for: ${script}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  async stop(): Promise<void> {
    await this.command('DELETE', '').catch(() => undefined);
    this.driver.kill('SIGTERM');
    await new Promise((r) => setTimeout(r, 200));
    this.windowManager?.kill('SIGTERM');
    await this.display.stop();
  }
}
