// The page's job data access (create, rerun, submit, cancel, delete draft and the cache
// operations they use) with the real supabase-js client against the local backend.
import { type SupabaseClient } from '@supabase/supabase-js';
import { beforeAll, describe, expect, it } from 'vitest';
import { QueryClient } from '@tanstack/react-query';
import * as api from '../../page/jobs/api.ts';
import type { CreateJobInput } from '../../page/jobs/api.ts';
import { queryKeys } from '../../page/data/keys.ts';
import type { Job } from '../../page/data/rows.ts';
import { restClient, useHub } from '../support/hub.ts';

const UPLOAD_LIMIT = 4096;
const hub = useHub({ backend: { maxUploadBytes: UPLOAD_LIMIT }, browser: false });
let admin: SupabaseClient;
let adminId: string;
const jobsKey = queryKeys.jobs;

const client = (key: string) => restClient(hub.backend, key);

beforeAll(async () => {
  admin = client(hub.backend.anonKey);
  const { data, error } = await admin.auth.signInWithPassword({
    email: hub.seeded.admin.email,
    password: hub.seeded.admin.password,
  });
  if (error) throw error;
  adminId = data.user.id;
});

const file = (name: string, text: string, type = 'text/plain') => new File([text], name, { type });

function input(overrides: Partial<CreateJobInput> = {}): CreateJobInput {
  return {
    title: '  Check the plates  ',
    instructions: 'Do it',
    engine: null,
    targetWorkerId: null,
    builtinAgent: null,
    options: null,
    priority: 0,
    files: [],
    submit: true,
    ...overrides,
  };
}

async function loadedCache(): Promise<QueryClient> {
  const cache = new QueryClient();
  cache.setQueryData(jobsKey(adminId), await api.fetchJobs(admin, adminId));
  return cache;
}

describe('create', () => {
  it('inserts, uploads each file under its own path, records it and submits', async () => {
    const cache = await loadedCache();
    const progress: string[] = [];
    const job = await api.createJob(
      admin,
      cache,
      input({
        files: [
          file('报告.pdf', '%PDF', 'application/pdf'),
          file('same.txt', 'a'),
          file('same.txt', 'b'),
        ],
        onProgress: (name) => progress.push(name),
      }),
    );
    expect(job).toMatchObject({ title: 'Check the plates', status: 'queued', options: {} });
    expect(progress).toEqual(['报告.pdf', 'same.txt', 'same.txt']);
    const artifacts = await api.fetchJobArtifacts(admin, job.id);
    expect(artifacts.map((a) => [a.name, a.kind, a.mime_type, a.size_bytes])).toEqual([
      ['报告.pdf', 'input', 'application/pdf', 4],
      ['same.txt', 'input', 'text/plain', 1],
      ['same.txt', 'input', 'text/plain', 1],
    ]);
    expect(artifacts[0]!.storage_path).toMatch(/-file\.pdf$/);
    expect(artifacts[1]!.storage_path).not.toBe(artifacts[2]!.storage_path);
    const stored = await admin.storage.from('job-artifacts').download(artifacts[2]!.storage_path);
    expect(await stored.data!.text()).toBe('b');

    api.onMutationSuccess.create(cache, job);
    expect(cache.getQueryData<Job[]>(jobsKey(adminId))![0]!.id).toBe(job.id);
  });

  it('keeps a failed upload as a draft in the list and passes the storage error on', async () => {
    const cache = await loadedCache();
    const attempt = api.createJob(
      admin,
      cache,
      input({ files: [file('small.txt', 'ok'), file('big.bin', 'x'.repeat(UPLOAD_LIMIT * 2))] }),
    );
    await expect(attempt).rejects.toHaveProperty('message');
    const [draft] = cache.getQueryData<Job[]>(jobsKey(adminId))!;
    expect(draft).toMatchObject({ title: 'Check the plates', status: 'draft' });
    const artifacts = await api.fetchJobArtifacts(admin, draft!.id);
    expect(artifacts.map((a) => a.name)).toEqual(['small.txt']);
  });

  it('leaves a draft unsubmitted and empties the instructions of a built-in-agent job', async () => {
    const cache = await loadedCache();
    const job = await api.createJob(
      admin,
      cache,
      input({ builtinAgent: 'talvor', submit: false, options: { locale: 'en', effort: 'low' } }),
    );
    expect(job).toMatchObject({
      status: 'draft',
      instructions: '',
      builtin_agent: 'talvor',
      options: { locale: 'en', effort: 'low' },
    });
  });
});

describe('rerun, cancel and delete draft', () => {
  it('reruns a job with its inputs copied inside storage and submits the copy', async () => {
    const cache = await loadedCache();
    const original = await api.createJob(
      admin,
      cache,
      input({ files: [file('in.txt', 'payload')] }),
    );
    const copy = await api.rerunJob(admin, original);
    expect(copy).toMatchObject({
      status: 'queued',
      title: original.title,
      metadata: { rerun_of: original.id },
    });
    const [oldInput] = await api.fetchJobArtifacts(admin, original.id);
    const [newInput] = await api.fetchJobArtifacts(admin, copy.id);
    expect(newInput).toMatchObject({ name: 'in.txt', kind: 'input', size_bytes: 7 });
    expect(newInput!.storage_path).toMatch(new RegExp(`^${copy.id}/input/`));
    expect(newInput!.storage_path).not.toBe(oldInput!.storage_path);
    const stored = await admin.storage.from('job-artifacts').download(newInput!.storage_path);
    expect(await stored.data!.text()).toBe('payload');
  });

  it('cancels an active job and updates the list from the one returned row', async () => {
    const cache = await loadedCache();
    const job = await api.createJob(admin, cache, input());
    cache.setQueryData(jobsKey(adminId), await api.fetchJobs(admin, adminId));
    const cancelled = await api.cancelJob(admin, job.id);
    api.onMutationSuccess.upsert(cache, cancelled);
    const listed = cache.getQueryData<Job[]>(jobsKey(adminId))!.find((j) => j.id === job.id);
    expect(listed!.status).toBe('cancelled');
    await expect(api.cancelJob(admin, job.id)).rejects.toThrow(/cancelled/);
  });

  it('deletes a draft even when its files are already gone', async () => {
    const cache = await loadedCache();
    const draft = await api.createJob(
      admin,
      cache,
      input({ submit: false, files: [file('a.txt', 'a')] }),
    );
    const [artifact] = await api.fetchJobArtifacts(admin, draft.id);
    await admin.storage.from('job-artifacts').remove([artifact!.storage_path]);
    cache.setQueryData(jobsKey(adminId), await api.fetchJobs(admin, adminId));
    await api.deleteDraft(admin, draft);
    api.onMutationSuccess.remove(cache, draft);
    expect(cache.getQueryData<Job[]>(jobsKey(adminId))!.some((j) => j.id === draft.id)).toBe(false);
    const { data } = await admin.from('jobs').select('id').eq('id', draft.id);
    expect(data).toEqual([]);
  });

  it('reports a delete that removed nothing instead of dropping the job from the list', async () => {
    const cache = await loadedCache();
    const draft = await api.createJob(admin, cache, input({ submit: false }));
    const stranger = client(hub.backend.anonKey);
    const email = 'stranger@example.test';
    const signUp = await stranger.auth.signUp({
      email,
      password: 'stranger password',
      options: { data: { invite_code: hub.seeded.invitationCodes[0] } },
    });
    expect(signUp.error).toBeNull();
    await expect(api.deleteDraft(stranger, draft)).rejects.toThrow(
      'the draft could not be deleted',
    );
    const { data } = await admin.from('jobs').select('id').eq('id', draft.id);
    expect(data).toHaveLength(1);
  });
});
