import { describe, expect, it } from 'vitest';
import { extractArchiveEntry, listArchiveEntries } from './archiveClient';
import {
  packListing,
  unpackListing,
  type ArchiveReply,
  type ArchiveRequest,
} from './archiveProtocol';
import { ArchiveError, MAX_VIEWED_ENTRY_BYTES } from './archiveTypes';

/** Stands in for the page's compiled libarchive. */
const COMPILED = { compiled: 'libarchive' } as unknown as WebAssembly.Module;

/** Worker stand-ins that answer each request with `answer`, after a stray reply. */
function fakeWorkers(answer: (request: ArchiveRequest) => Omit<ArchiveReply, 'id'>) {
  const started: { terminated: boolean; received: ArchiveRequest[]; transfer: unknown[] }[] = [];
  const start = () => {
    const state = {
      terminated: false,
      received: [] as ArchiveRequest[],
      transfer: [] as unknown[],
    };
    started.push(state);
    const worker = {
      onmessage: null as ((event: MessageEvent) => void) | null,
      onerror: null,
      terminate: () => void (state.terminated = true),
      postMessage(request: ArchiveRequest, transfer: unknown[]) {
        state.received.push(request);
        state.transfer = transfer;
        queueMicrotask(() => {
          worker.onmessage?.({
            data: { id: -1, ok: true, ...packListing([]), damaged: false },
          } as MessageEvent);
          worker.onmessage?.({ data: { ...answer(request), id: request.id } } as MessageEvent);
        });
      },
    };
    return worker as unknown as Worker;
  };
  return { started, workers: { start, compiled: () => Promise.resolve(COMPILED) } };
}

describe('archive client', () => {
  it('hands each worker its own copy and ends the worker after its reply', async () => {
    const cached = new Uint8Array([1, 2, 3]);
    const { started, workers } = fakeWorkers(() => ({
      ok: true,
      ...packListing([{ path: 'a.md', size: 3 }]),
      damaged: false,
    }));
    await expect(listArchiveEntries(cached, 'x.zip', workers)).resolves.toEqual([
      { path: 'a.md', size: 3 },
    ]);
    await listArchiveEntries(cached, 'x.zip', workers);
    expect(started).toHaveLength(2);
    expect(started.every((worker) => worker.terminated)).toBe(true);
    const sent = started[0]!.received[0]!;
    expect(sent.op).toBe('list');
    expect(sent.archive).not.toBe(cached);
    expect(sent.module).toBe(COMPILED);
    expect(started[0]!.transfer).toEqual([sent.archive.buffer]);
    expect(Array.from(cached)).toEqual([1, 2, 3]);
  });

  it('turns coded failures into archive errors and others into their message', async () => {
    const coded = fakeWorkers(() => ({ ok: false, code: 'encrypted', message: 'encrypted' }));
    const error = await listArchiveEntries(new Uint8Array(1), 'x.zip', coded.workers).catch(
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ArchiveError);
    expect((error as ArchiveError).code).toBe('encrypted');
    const plain = fakeWorkers(() => ({ ok: false, code: null, message: 'Truncated input file' }));
    await expect(
      extractArchiveEntry(new Uint8Array(1), 'x.zip', { path: 'a', size: 1 }, plain.workers),
    ).rejects.toThrow('Truncated input file');
    expect(plain.started[0]!.terminated).toBe(true);
  });

  it('refuses an entry above 200 MiB without starting a worker', async () => {
    const { started, workers } = fakeWorkers(() => ({ ok: true, data: new Uint8Array([7]) }));
    const tooLarge = await extractArchiveEntry(
      new Uint8Array(1),
      'x.zip',
      { path: 'big.md', size: MAX_VIEWED_ENTRY_BYTES + 1 },
      workers,
    ).catch((e: unknown) => e);
    expect((tooLarge as ArchiveError).code).toBe('tooLarge');
    expect(started).toHaveLength(0);
    await expect(
      extractArchiveEntry(
        new Uint8Array(1),
        'x.zip',
        { path: 'edge.md', size: MAX_VIEWED_ENTRY_BYTES },
        workers,
      ),
    ).resolves.toEqual(new Uint8Array([7]));
    expect(started[0]!.received[0]).toMatchObject({ op: 'extract', path: 'edge.md' });
  });

  it.each([
    ['no entries', []],
    ['one entry with an empty path', [{ path: '', size: 0 }]],
    [
      'empty, blank, Chinese and large entries',
      [
        { path: '', size: 1 },
        { path: ' ', size: 2 },
        { path: '中文/报告.md', size: 3 },
        { path: 'big.bin', size: 2 ** 40 },
      ],
    ],
  ])('carries a listing of %s through its packed form unchanged', (_case, entries) => {
    expect(unpackListing(structuredClone(packListing(entries)))).toEqual(entries);
  });
});
