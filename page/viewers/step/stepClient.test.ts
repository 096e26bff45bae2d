import { describe, expect, it, vi } from 'vitest';
import { importStepModel, WORKER_FAILED } from './stepClient';
import type { StepReply, StepRequest } from './stepProtocol';

/** A worker stand-in that records what it was sent and whether it was ended. */
class FakeWorker {
  onmessage: ((event: MessageEvent<StepReply>) => void) | null = null;
  onerror: ((event: ErrorEvent) => void) | null = null;
  sent: { data: unknown; transfer: Transferable[] }[] = [];
  terminate = vi.fn();
  postMessage(data: unknown, transfer: Transferable[]) {
    this.sent.push({ data, transfer });
  }
  reply(data: StepReply) {
    this.onmessage?.({ data } as MessageEvent<StepReply>);
  }
  fail(message: string) {
    this.onerror?.({ message, preventDefault: () => {} } as ErrorEvent);
  }
}

function start() {
  const worker = new FakeWorker();
  return { worker, factory: () => worker as unknown as Worker };
}

const wasmOf =
  (...bytes: number[]) =>
  () =>
    Promise.resolve(new Uint8Array(bytes).buffer);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('importing through the STEP worker', () => {
  it('transfers copies of the importer’s WebAssembly and of the bytes, keeping the loaded and the caller’s intact, and ends the worker on the answer', async () => {
    const { worker, factory } = start();
    const bytes = new Uint8Array([1, 2, 3]);
    const loaded = new Uint8Array([0, 0x61, 0x73, 0x6d]).buffer;
    const result = importStepModel(bytes, undefined, factory, () => Promise.resolve(loaded));
    await settle();
    const [{ data, transfer }] = worker.sent as [{ data: StepRequest; transfer: ArrayBuffer[] }];
    expect(transfer).toEqual([data.wasm, data.file.buffer]);
    // The shell's asset loader gives a buffer JSC refuses to transfer: only a copy can go.
    expect(transfer[0]).not.toBe(loaded);
    expect([...new Uint8Array(data.wasm)]).toEqual([0, 0x61, 0x73, 0x6d]);
    expect(data.file.buffer).not.toBe(bytes.buffer);
    expect([...data.file]).toEqual([1, 2, 3]);
    worker.reply({ ok: true, meshes: [] });
    await expect(result).resolves.toEqual([]);
    expect(worker.terminate).toHaveBeenCalledTimes(1);
    expect([...bytes]).toEqual([1, 2, 3]);
  });

  it('fails when the WebAssembly cannot be read, ending the worker unsent', async () => {
    const { worker, factory } = start();
    const unreadable = () => Promise.reject(new Error('/assets/occt.wasm: 404'));
    const result = importStepModel(new Uint8Array(1), undefined, factory, unreadable);
    await expect(result).rejects.toThrow('/assets/occt.wasm: 404');
    expect(worker.sent).toEqual([]);
    expect(worker.terminate).toHaveBeenCalledTimes(1);
  });

  it('fails when the request cannot be posted, ending the worker', async () => {
    const { worker, factory } = start();
    // What the web engine throws for a buffer it refuses to transfer.
    worker.postMessage = () => {
      throw new TypeError('Cannot transfer an ArrayBuffer');
    };
    const result = importStepModel(new Uint8Array(1), undefined, factory, wasmOf(0));
    await expect(result).rejects.toThrow('Cannot transfer an ArrayBuffer');
    expect(worker.terminate).toHaveBeenCalledTimes(1);
  });

  it.each([
    [
      'a failure reply',
      (w: FakeWorker) => w.reply({ ok: false, error: 'The STEP file could not be read.' }),
      'The STEP file could not be read.',
    ],
    ['an error event with a message', (w: FakeWorker) => w.fail('out of memory'), 'out of memory'],
    ['an error event without a message', (w: FakeWorker) => w.fail(''), WORKER_FAILED],
  ])('fails on %s and ends the worker', async (_, happen, message) => {
    const { worker, factory } = start();
    const result = importStepModel(new Uint8Array(1), undefined, factory, wasmOf(0));
    happen(worker);
    await expect(result).rejects.toThrow(message);
    expect(worker.terminate).toHaveBeenCalledTimes(1);
  });

  it('ends the worker when the caller gives up, and drops its late answer', async () => {
    const { worker, factory } = start();
    const gone = new AbortController();
    const settled = vi.fn();
    importStepModel(new Uint8Array(1), gone.signal, factory, wasmOf(0)).then(settled, settled);
    gone.abort();
    expect(worker.terminate).toHaveBeenCalledTimes(1);
    worker.reply({ ok: true, meshes: [] });
    await settle();
    expect(settled).not.toHaveBeenCalled();
    expect(worker.sent).toEqual([]); // given up before the WebAssembly arrived
  });
});
