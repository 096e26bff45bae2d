// Small row builders for tests of the job and worker rules.
import type { BuiltinAgent, Worker } from '../data/rows';
import type { Job, JobStatus } from '../data/rows';

let serial = 0;

export function jobRow(overrides: Partial<Job> = {}): Job {
  serial += 1;
  return {
    id: `job-${serial}`,
    owner_id: 'user-1',
    title: `Job ${serial}`,
    instructions: '',
    engine: null,
    target_worker_id: null,
    builtin_agent: null,
    options: {},
    priority: 0,
    status: 'queued' as JobStatus,
    worker_id: null,
    created_at: new Date(Date.UTC(2025, 0, 1, 0, 0, serial)).toISOString(),
    started_at: null,
    finished_at: null,
    result_summary: null,
    error: null,
    metadata: {},
    ...overrides,
  };
}

export function workerRow(overrides: Partial<Worker> = {}): Worker {
  serial += 1;
  return {
    id: `worker-${serial}`,
    name: `worker ${serial}`,
    status: 'idle',
    last_heartbeat_at: new Date().toISOString(),
    version: '1.0.0',
    capabilities: null,
    engines: [],
    engine_status: null,
    current_job_id: null,
    ...overrides,
  };
}

export function agentRow(overrides: Partial<BuiltinAgent> = {}): BuiltinAgent {
  return {
    id: 'talvor',
    name: { 'zh-CN': '图纸转模型', en: 'Drawing to model' },
    summary: { 'zh-CN': '摘要', en: 'Summary' },
    enabled: true,
    sort_order: 0,
    input_extensions: ['.dxf', '.zip'],
    efforts: null,
    default_effort: null,
    ...overrides,
  };
}
