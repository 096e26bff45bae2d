import { describe, expect, it } from 'vitest';
import { extractArchiveEntry, listArchiveEntries } from './archiveClient';
import type { ArchiveReply, ArchiveRequest } from './archiveProtocol';
import { ArchiveError, MAX_VIEWED_ENTRY_BYTES } from './archiveTypes';

/** A worker stand-in that answers each request with `answer`, after a stray reply. */
function fakeWorkers(answer: (request: ArchiveRequest) => Omit<ArchiveReply, 'id'>) {
  const started: { terminated: boolean; received: ArchiveRequest[]; transfer: unknown[] }[] = [];
  const factory = () => {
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
            data: { id: -1, ok: true, entries: [], damaged: false },
          } as MessageEvent);
          worker.onmessage?.({ data: { ...answer(request), id: request.id } } as MessageEvent);
        });
      },
    };
    return worker as unknown as Worker;
  };
  return { started, factory };
}

describe('archive client', () => {
  it('hands each worker its own copy and ends the worker after its reply', async () => {
    const cached = new Uint8Array([1, 2, 3]);
    const { started, factory } = fakeWorkers(() => ({
      ok: true,
      entries: [{ path: 'a.md', size: 3 }],
      damaged: false,
    }));
    await expect(listArchiveEntries(cached, 'x.zip', factory)).resolves.toEqual([
      { path: 'a.md', size: 3 },
    ]);
    await listArchiveEntries(cached, 'x.zip', factory);
    expect(started).toHaveLength(2);
    expect(started.every((worker) => worker.terminated)).toBe(true);
    const sent = started[0]!.received[0]!;
    expect(sent.op).toBe('list');
    expect(sent.archive).not.toBe(cached);
    expect(started[0]!.transfer).toEqual([sent.archive.buffer]);
    expect(Array.from(cached)).toEqual([1, 2, 3]);
  });

  it('turns coded failures into archive errors and others into their message', async () => {
    const coded = fakeWorkers(() => ({ ok: false, code: 'encrypted', message: 'encrypted' }));
    const error = await listArchiveEntries(new Uint8Array(1), 'x.zip', coded.factory).catch(
      (e: unknown) => e,
    );
    expect(error).toBeInstanceOf(ArchiveError);
    expect((error as ArchiveError).code).toBe('encrypted');
    const plain = fakeWorkers(() => ({ ok: false, code: null, message: 'Truncated input file' }));
    await expect(
      extractArchiveEntry(new Uint8Array(1), 'x.zip', { path: 'a', size: 1 }, plain.factory),
    ).rejects.toThrow('Truncated input file');
    expect(plain.started[0]!.terminated).toBe(true);
  });

  it('refuses an entry above 200 MiB without starting a worker', async () => {
    const { started, factory } = fakeWorkers(() => ({ ok: true, data: new Uint8Array([7]) }));
    const tooLarge = await extractArchiveEntry(
      new Uint8Array(1),
      'x.zip',
      { path: 'big.md', size: MAX_VIEWED_ENTRY_BYTES + 1 },
      factory,
    ).catch((e: unknown) => e);
    expect((tooLarge as ArchiveError).code).toBe('tooLarge');
    expect(started).toHaveLength(0);
    await expect(
      extractArchiveEntry(
        new Uint8Array(1),
        'x.zip',
        { path: 'edge.md', size: MAX_VIEWED_ENTRY_BYTES },
        factory,
      ),
    ).resolves.toEqual(new Uint8Array([7]));
    expect(started[0]!.received[0]).toMatchObject({ op: 'extract', path: 'edge.md' });
  });
});
