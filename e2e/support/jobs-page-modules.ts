// Loads the page's job data access for tests that run in Node. The page's modules use
// bundler-style imports that this package's NodeNext type check does not follow, so they are
// loaded by path at run time and described here by the few shapes the tests use.
import type { SupabaseClient } from '@supabase/supabase-js';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { repoRoot } from './paths.ts';

export interface PageJob {
  id: string;
  owner_id: string;
  title: string;
  instructions: string;
  status: string;
  builtin_agent: string | null;
  options: Record<string, unknown>;
  metadata: Record<string, unknown>;
}

export interface PageArtifact {
  name: string;
  kind: string;
  storage_path: string;
  mime_type: string | null;
  size_bytes: number | null;
}

export interface CreateJobInput {
  title: string;
  instructions: string;
  engine: string | null;
  targetWorkerId: string | null;
  builtinAgent: string | null;
  options: Record<string, unknown> | null;
  priority: number;
  files: readonly File[];
  submit: boolean;
  onProgress?: (fileName: string) => void;
}

/** The page's query cache client, as far as the tests use it. */
export interface Cache {
  setQueryData(key: readonly unknown[], data: unknown): unknown;
  getQueryData<T>(key: readonly unknown[]): T | undefined;
}

export interface JobsApi {
  createJob(client: SupabaseClient, cache: Cache, input: CreateJobInput): Promise<PageJob>;
  rerunJob(client: SupabaseClient, job: PageJob): Promise<PageJob>;
  cancelJob(client: SupabaseClient, jobId: string): Promise<PageJob>;
  deleteDraft(client: SupabaseClient, job: PageJob): Promise<PageJob>;
  fetchJobs(client: SupabaseClient, userId: string): Promise<PageJob[]>;
  fetchJobArtifacts(client: SupabaseClient, jobId: string): Promise<PageArtifact[]>;
  onMutationSuccess: {
    create(cache: Cache, job: PageJob): void;
    upsert(cache: Cache, job: PageJob): void;
    remove(cache: Cache, job: PageJob): void;
  };
}

export interface PageModules {
  api: JobsApi;
  jobsKey(userId: string): readonly unknown[];
  newCache(): Cache;
}

const load = (relative: string) => import(pathToFileURL(path.join(repoRoot, relative)).href);

export async function loadJobsModules(): Promise<PageModules> {
  const [api, keys, query] = await Promise.all([
    load('page/jobs/api.ts'),
    load('page/jobs/keys.ts'),
    load('page/node_modules/@tanstack/query-core/build/modern/index.js'),
  ]);
  return {
    api: api as JobsApi,
    jobsKey: (userId) => keys.queryKeys.jobs(userId),
    newCache: () => new query.QueryClient() as Cache,
  };
}
