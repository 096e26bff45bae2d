import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { exportDocumentPdf, PRINT_WAIT_LIMIT_MS, type PrintPlatform } from './exportDocumentPdf';

function platform(overrides: Partial<PrintPlatform> = {}) {
  const log: string[] = [];
  const p: PrintPlatform = {
    inShell: true,
    shellPrint: vi.fn(async () => {
      log.push('shellPrint');
      return 'printDialog';
    }),
    browserPrint: vi.fn(() => void log.push('browserPrint')),
    nextFrame: vi.fn(async () => void log.push('frame')),
    ...overrides,
  };
  return { p, log };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('document export', () => {
  it('mounts, waits two frames, prints in the shell and unmounts at after-print', async () => {
    const { p, log } = platform();
    const onStart = vi.fn(() => void log.push('start'));
    const onEnd = vi.fn();
    await expect(exportDocumentPdf(onStart, onEnd, p)).resolves.toBe('dialog');
    expect(log).toEqual(['start', 'frame', 'frame', 'shellPrint']);
    expect(p.browserPrint).not.toHaveBeenCalled();
    expect(onEnd).not.toHaveBeenCalled();
    window.dispatchEvent(new Event('afterprint'));
    expect(onEnd).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(PRINT_WAIT_LIMIT_MS);
    window.dispatchEvent(new Event('afterprint'));
    expect(onEnd).toHaveBeenCalledTimes(1);
  });

  it('gives up waiting after 5 minutes', async () => {
    const { p } = platform({ inShell: false });
    const onEnd = vi.fn();
    await exportDocumentPdf(() => {}, onEnd, p);
    expect(p.browserPrint).toHaveBeenCalledTimes(1);
    expect(p.shellPrint).not.toHaveBeenCalled();
    vi.advanceTimersByTime(PRINT_WAIT_LIMIT_MS - 1);
    expect(onEnd).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(onEnd).toHaveBeenCalledTimes(1);
    window.dispatchEvent(new Event('afterprint'));
    expect(onEnd).toHaveBeenCalledTimes(1);
  });

  it('unmounts at once and passes the failure on when the shell cannot print', async () => {
    const { p } = platform({
      shellPrint: vi.fn(async () => {
        throw 'the webview is gone';
      }),
    });
    const onEnd = vi.fn();
    await expect(exportDocumentPdf(() => {}, onEnd, p)).rejects.toBe('the webview is gone');
    expect(onEnd).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(PRINT_WAIT_LIMIT_MS);
    expect(onEnd).toHaveBeenCalledTimes(1);
  });
});
