// A private X display for tests that open real windows.
import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync } from 'node:fs';

export interface Display {
  name: string;
  stop(): Promise<void>;
}

export async function startXvfb(): Promise<Display> {
  for (let n = 90 + Math.floor(Math.random() * 300); ; n++) {
    if (existsSync(`/tmp/.X${n}-lock`)) continue;
    const proc: ChildProcess = spawn(
      'Xvfb',
      [`:${n}`, '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
      { stdio: 'ignore' },
    );
    const ready = await new Promise<boolean>((resolve) => {
      const timer = setInterval(() => {
        if (existsSync(`/tmp/.X11-unix/X${n}`)) {
          clearInterval(timer);
          resolve(true);
        } else if (proc.exitCode !== null) {
          clearInterval(timer);
          resolve(false);
        }
      }, 50);
    });
    if (!ready) continue;
    return {
      name: `:${n}`,
      stop: () =>
        new Promise<void>((resolve) => {
          if (proc.exitCode !== null) return resolve();
          proc.once('exit', () => resolve());
          proc.kill('SIGTERM');
        }),
    };
  }
}
