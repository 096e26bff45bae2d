// The job lifecycle through the procedures and the worker protocol.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { startTestBackend, type TestBackend } from './helpers.ts';

let t: TestBackend;
beforeAll(async () => {
  t = await startTestBackend();
});
afterAll(async () => t?.stop());

describe('job lifecycle', () => {
  it('draft → queued → claimed → running → succeeded, with status events', async () => {
    const { client: owner } = await t.user('owner');
    const { client: worker } = await t.worker('w-life');
    const job = (
      await owner.from('jobs').insert({ title: 'Review', engine: 'claude-code' }).select().single()
    ).data!;
    expect(job).toMatchObject({ status: 'draft', options: {}, metadata: {}, priority: 0 });

    const cancelDraft = await owner.rpc('cancel_job', { p_job_id: job.id });
    expect(cancelDraft.error?.message).toMatch(
      /only a queued, claimed or running job can be cancelled/,
    );
    const submitted = await owner.rpc('submit_job', { p_job_id: job.id });
    expect(submitted.data).toMatchObject({ id: job.id, status: 'queued' });
    expect((await owner.rpc('submit_job', { p_job_id: job.id })).error?.message).toMatch(
      /only a draft/,
    );

    const claimed = await worker.rpc('claim_job');
    expect(claimed.data).toEqual([
      expect.objectContaining({ id: job.id, status: 'claimed', worker_id: 'w-life' }),
    ]);
    expect((await worker.rpc('start_job', { p_job_id: job.id })).data).toMatchObject({
      status: 'running',
    });
    const ev = await worker
      .from('job_events')
      .insert({ job_id: job.id, kind: 'log', message: 'working' });
    expect(ev.error).toBeNull();
    const done = await worker.rpc('finish_job', {
      p_job_id: job.id,
      p_status: 'succeeded',
      p_result_summary: '# Done',
    });
    expect(done.data).toMatchObject({ status: 'succeeded', result_summary: '# Done' });
    expect(done.data.finished_at).not.toBeNull();
    // once finished the worker may not append any more
    expect(
      (await worker.from('job_events').insert({ job_id: job.id, kind: 'log' })).error,
    ).not.toBeNull();

    const events = await owner
      .from('job_events')
      .select('kind,message')
      .eq('job_id', job.id)
      .order('id');
    expect(events.data).toEqual([
      { kind: 'status', message: 'queued' },
      { kind: 'status', message: 'claimed' },
      { kind: 'status', message: 'running' },
      { kind: 'log', message: 'working' },
      { kind: 'status', message: 'succeeded' },
    ]);
  });

  it('cancel sets finished_at and the worker learns of it', async () => {
    const { client: owner } = await t.user('canceller');
    const { client: worker } = await t.worker('w-cancel', { engines: ['codex'] });
    const job = (
      await owner
        .from('jobs')
        .insert({ title: 'x', engine: 'codex', target_worker_id: 'w-cancel' })
        .select()
        .single()
    ).data!;
    await owner.rpc('submit_job', { p_job_id: job.id });
    await worker.rpc('claim_job');
    const cancelled = await owner.rpc('cancel_job', { p_job_id: job.id });
    expect(cancelled.data).toMatchObject({ status: 'cancelled' });
    expect(cancelled.data.finished_at).not.toBeNull();
    expect((await worker.rpc('start_job', { p_job_id: job.id })).error?.message).toBe(
      'the job was cancelled',
    );
    expect(
      (await worker.from('jobs').select('status').eq('id', job.id).single()).data?.status,
    ).toBe('cancelled');
  });

  it('claim order and eligibility: priority, age, target worker, engine, agent', async () => {
    const { client: owner } = await t.user('orderer');
    const { client: worker } = await t.worker('w-order', {
      engines: ['claude-code'],
      capabilities: { builtin_agents: ['talvor'] },
    });
    const make = async (fields: Record<string, unknown>) => {
      const j = (
        await owner
          .from('jobs')
          .insert({ title: JSON.stringify(fields), ...fields })
          .select()
          .single()
      ).data!;
      await owner.rpc('submit_job', { p_job_id: j.id });
      return j.id as string;
    };
    const low = await make({ priority: -1 });
    const normalOld = await make({ priority: 0 });
    const normalNew = await make({ priority: 0, builtin_agent: 'talvor' });
    const high = await make({ priority: 1, engine: 'claude-code' });
    await make({ priority: 5, engine: 'gemini-cli' }); // engine this worker lacks
    await make({ priority: 5, builtin_agent: 'doc-summary' }); // agent it cannot run
    await make({ priority: 5, target_worker_id: 'demo-worker' }); // meant for another worker
    const order: string[] = [];
    for (;;) {
      const r = await worker.rpc('claim_job');
      expect(r.error).toBeNull();
      if (r.data.length === 0) break;
      order.push(r.data[0].id);
    }
    expect(order).toEqual([high, normalOld, normalNew, low]);
  });

  it('two workers claiming at once never take the same job', async () => {
    const { client: owner } = await t.user('many');
    const workers = await Promise.all(
      ['w-race-1', 'w-race-2', 'w-race-3'].map((id) => t.worker(id, { engines: ['opencode'] })),
    );
    const ids: string[] = [];
    for (let i = 0; i < 12; i++) {
      const j = (
        await owner
          .from('jobs')
          .insert({ title: `r${i}`, engine: 'opencode' })
          .select()
          .single()
      ).data!;
      await owner.rpc('submit_job', { p_job_id: j.id });
      ids.push(j.id);
    }
    const claims = await Promise.all(
      workers.flatMap((w) => Array.from({ length: 6 }, () => w.client.rpc('claim_job'))),
    );
    const claimed = claims.flatMap((c) => (c.data ?? []).map((j: { id: string }) => j.id));
    expect(claims.every((c) => c.error === null)).toBe(true);
    expect(new Set(claimed).size).toBe(claimed.length);
    expect(claimed.sort()).toEqual([...ids].sort());
  });
});
