// postgres_changes over the Phoenix socket with the real supabase-js client.
import type {
  RealtimeChannel,
  RealtimePostgresChangesPayload,
  SupabaseClient,
} from '@supabase/supabase-js';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startTestBackend, type TestBackend } from './helpers.ts';

type Change = RealtimePostgresChangesPayload<Record<string, unknown>>;

let t: TestBackend;
beforeAll(async () => {
  t = await startTestBackend();
});
afterAll(async () => t?.stop());

function subscribed(channel: RealtimeChannel): Promise<void> {
  return new Promise((resolve, reject) =>
    channel.subscribe((status, err) => {
      if (status === 'SUBSCRIBED') resolve();
      else if (status === 'CHANNEL_ERROR' || status === 'TIMED_OUT')
        reject(err ?? new Error(status));
    }),
  );
}

async function userChannel(c: SupabaseClient, userId: string, into: Change[]) {
  const ch = c
    .channel(`corvane:user:${userId}`)
    .on(
      'postgres_changes',
      { event: '*', schema: 'public', table: 'jobs', filter: `owner_id=eq.${userId}` },
      (p) => into.push(p as Change),
    )
    .on('postgres_changes', { event: '*', schema: 'public', table: 'workers' }, (p) =>
      into.push(p as Change),
    );
  await subscribed(ch);
  return ch;
}

const until = async (check: () => boolean, ms = 5000) => {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error('timed out waiting for realtime messages');
    await new Promise((r) => setTimeout(r, 20));
  }
};
const settle = () => new Promise((r) => setTimeout(r, 300));

describe('realtime', () => {
  it("the user channel gets A's job changes with the client's shapes and never B's", async () => {
    const a = await t.user('rt-a');
    const b = await t.user('rt-b');
    const seenA: Change[] = [];
    const seenB: Change[] = [];
    await userChannel(a.client, a.id, seenA);
    await userChannel(b.client, b.id, seenB);
    // B also listens to every jobs change without a filter: row-level security still hides A's.
    const spyB: Change[] = [];
    await subscribed(
      b.client
        .channel('spy')
        .on('postgres_changes', { event: '*', schema: 'public', table: 'jobs' }, (p) =>
          spyB.push(p as Change),
        ),
    );

    const job = (await a.client.from('jobs').insert({ title: 'live' }).select().single()).data!;
    await a.client.rpc('submit_job', { p_job_id: job.id });
    const draft = (await a.client.from('jobs').insert({ title: 'to delete' }).select().single())
      .data!;
    await until(() => seenA.length >= 3);
    await a.client.from('jobs').delete().eq('id', draft.id);
    await until(() => seenA.length >= 4);
    await settle();

    expect(
      seenA.map((p) => [
        p.eventType,
        (p.new as { id?: string }).id ?? (p.old as { id?: string }).id,
      ]),
    ).toEqual([
      ['INSERT', job.id],
      ['UPDATE', job.id],
      ['INSERT', draft.id],
      ['DELETE', draft.id],
    ]);
    const update = seenA[1]!;
    expect(update).toMatchObject({
      schema: 'public',
      table: 'jobs',
      eventType: 'UPDATE',
      errors: null,
    });
    expect(update.new).toMatchObject({
      id: job.id,
      status: 'queued',
      options: {},
      priority: 0,
      owner_id: a.id,
    });
    expect(typeof update.commit_timestamp).toBe('string');
    expect(seenA[3]!.old).toEqual({ id: draft.id });
    expect(seenA[3]!.new).toEqual({});
    expect(seenB).toEqual([]);
    // A DELETE is not checked against row-level security (the row is gone), as on the
    // hosted service: an unfiltered subscriber learns the deleted key and nothing else.
    expect(spyB.map((p) => [p.eventType, p.old, p.new])).toEqual([
      ['DELETE', { id: draft.id }, {}],
    ]);
  });

  it("a deleted job reaches the owner's other tabs; DELETE filters see only the replica identity", async () => {
    const owner = await t.user('rt-tabs');
    const otherTab = await t.signIn(owner.email);
    const seen: Change[] = [];
    await userChannel(otherTab, owner.id, seen);
    // workers keep the default replica identity (the key): a filter on any other column
    // never matches a DELETE
    const idleGone: Change[] = [];
    await subscribed(
      otherTab
        .channel('idle-workers')
        .on(
          'postgres_changes',
          { event: 'DELETE', schema: 'public', table: 'workers', filter: 'status=eq.idle' },
          (p) => idleGone.push(p as Change),
        ),
    );

    const job = (await owner.client.from('jobs').insert({ title: 'gone soon' }).select().single())
      .data!;
    const jobChanges = () => seen.filter((p) => p.table === 'jobs');
    // (an insert is checked against the row as it is when checked: a row deleted by then is not sent)
    await until(() => jobChanges().length === 1);
    expect((await owner.client.from('jobs').delete().eq('id', job.id)).error).toBeNull();
    expect(
      (await t.service.from('workers').insert({ id: 'w-gone', name: 'w', status: 'idle' })).error,
    ).toBeNull();
    expect((await t.service.from('workers').delete().eq('id', 'w-gone')).error).toBeNull();
    await until(
      () =>
        jobChanges().length >= 2 &&
        seen.some((p) => p.table === 'workers' && p.eventType === 'DELETE'),
    );
    await settle();
    expect(jobChanges().map((p) => [p.eventType, p.old])).toEqual([
      ['INSERT', {}],
      ['DELETE', { id: job.id }],
    ]);
    expect(idleGone).toEqual([]);
  });

  it('job-channel inserts arrive once and in order', async () => {
    const owner = await t.user('rt-owner');
    const worker = await t.worker('w-rt');
    const job = (
      await owner.client
        .from('jobs')
        .insert({ title: 'events', target_worker_id: 'w-rt', priority: 9 })
        .select()
        .single()
    ).data!;
    await owner.client.rpc('submit_job', { p_job_id: job.id });
    const claim = await worker.client.rpc('claim_job');
    expect(claim.data).toEqual([expect.objectContaining({ id: job.id })]);
    const events: Change[] = [];
    const artifacts: Change[] = [];
    await subscribed(
      owner.client
        .channel(`corvane:job:${job.id}`)
        .on(
          'postgres_changes',
          { event: 'INSERT', schema: 'public', table: 'job_events', filter: `job_id=eq.${job.id}` },
          (p) => events.push(p as Change),
        )
        .on(
          'postgres_changes',
          {
            event: 'INSERT',
            schema: 'public',
            table: 'job_artifacts',
            filter: `job_id=eq.${job.id}`,
          },
          (p) => artifacts.push(p as Change),
        ),
    );
    for (let i = 0; i < 40; i++) {
      const r = await worker.client
        .from('job_events')
        .insert({ job_id: job.id, kind: 'progress', message: `step ${i}`, payload: { i } });
      expect(r.error).toBeNull();
    }
    await worker.client.from('job_artifacts').insert({
      job_id: job.id,
      kind: 'output',
      name: 'out/report.md',
      storage_path: `${job.id}/output/report.md`,
      size_bytes: 12,
    });
    await until(() => events.length >= 40 && artifacts.length >= 1);
    // only the worker's own events; the claim's status event may still have been on its way
    await settle();
    const progress = events.filter((e) => (e.new as { kind: string }).kind === 'progress');
    expect(progress.map((e) => (e.new as { message: string }).message)).toEqual(
      Array.from({ length: 40 }, (_, i) => `step ${i}`),
    );
    const ids = progress.map((e) => (e.new as { id: number }).id);
    expect(ids).toEqual([...ids].sort((x, y) => x - y));
    expect(progress[0]!.new).toMatchObject({ job_id: job.id, kind: 'progress', payload: { i: 0 } });
    expect(artifacts.length).toBe(1);
    expect(artifacts[0]!.new).toMatchObject({ name: 'out/report.md', size_bytes: 12 });
  });

  it("the tabs of one user share a check; another user's tab never gets that user's rows", async () => {
    const a = await t.user('rt-share-a');
    const b = await t.user('rt-share-b');
    const worker = await t.worker('w-share');
    const tabs = { a1: a.client, a2: await t.signIn(a.email), b1: b.client };
    const seen: Record<string, number[]> = { a1: [], a2: [], b1: [] };
    for (const [name, c] of Object.entries(tabs)) {
      await subscribed(
        c
          .channel(`events-${name}`)
          .on('postgres_changes', { event: 'INSERT', schema: 'public', table: 'job_events' }, (p) =>
            seen[name]!.push((p.new as { id: number }).id),
          ),
      );
    }
    const job = (
      await a.client
        .from('jobs')
        .insert({ title: 'shared', target_worker_id: 'w-share', priority: 99 })
        .select()
        .single()
    ).data!;
    await a.client.rpc('submit_job', { p_job_id: job.id });
    expect((await worker.client.rpc('claim_job')).data).toEqual([
      expect.objectContaining({ id: job.id }),
    ]);
    const ids: number[] = [];
    for (let i = 0; i < 5; i++) {
      ids.push(
        (
          await worker.client
            .from('job_events')
            .insert({ job_id: job.id, kind: 'log' })
            .select('id')
            .single()
        ).data!.id,
      );
    }
    await until(() => ids.every((id) => seen.a1!.includes(id) && seen.a2!.includes(id)));
    await settle();
    // the claim's status event comes first
    expect(seen.a1!.slice(-5)).toEqual(ids);
    expect(seen.a2).toEqual(seen.a1);
    expect(seen.b1).toEqual([]);
  });

  it('a token handed to a live connection changes what it may see', async () => {
    const viewer = await t.user('rt-viewer');
    const worker = await t.worker('w-token');
    const signedOut = t.anon();
    const seen: Change[] = [];
    await subscribed(
      signedOut
        .channel('workers-watch')
        .on('postgres_changes', { event: 'UPDATE', schema: 'public', table: 'workers' }, (p) =>
          seen.push(p as Change),
        ),
    );
    await worker.client.from('workers').update({ status: 'busy' }).eq('id', 'w-token');
    await settle();
    expect(seen).toEqual([]); // signed-out callers may not read workers

    const token = (await viewer.client.auth.getSession()).data.session!.access_token;
    await signedOut.realtime.setAuth(token);
    await settle();
    await worker.client.from('workers').update({ status: 'idle' }).eq('id', 'w-token');
    await until(() => seen.length === 1);
    expect(seen[0]!.new).toMatchObject({ id: 'w-token', status: 'idle' });
  });

  it('a subscription to an unknown table or column is refused', async () => {
    const c = t.anon();
    await expect(
      subscribed(
        c
          .channel('bad-1')
          .on('postgres_changes', { event: '*', schema: 'public', table: 'nope' }, () => {}),
      ),
    ).rejects.toThrow(/unknown table/);
    await expect(
      subscribed(
        c
          .channel('bad-2')
          .on(
            'postgres_changes',
            { event: '*', schema: 'public', table: 'jobs', filter: 'nope=eq.1' },
            () => {},
          ),
      ),
    ).rejects.toThrow(/unknown column/);
  });
});
