// Seed data for a local backend: an administrator, the built-in agents, a demo worker
// and active invitation codes. Everything goes through the backend's own API with the
// service-role key, as an operator's script would do against a hosted project.
import { randomBytes, randomInt } from 'node:crypto';
import { createClient } from '@supabase/supabase-js';
import ws from 'ws';

export interface SeedTarget {
  url: string;
  serviceRoleKey: string;
}

export interface SeedOptions {
  adminEmail?: string;
  /** Default: `CORVANE_ADMIN_PASSWORD`, else a generated password (printed by the CLI). */
  adminPassword?: string;
  /** How many active invitation codes to create (default 2). */
  invitations?: number;
}

export interface SeedResult {
  admin: { id: string; email: string; password: string };
  agents: string[];
  workers: string[];
  invitationCodes: string[];
}

const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

export function invitationCode(length = 10): string {
  let code = '';
  for (let i = 0; i < length; i++) code += CODE_ALPHABET[randomInt(CODE_ALPHABET.length)];
  return code;
}

export const BUILTIN_AGENTS = [
  {
    id: 'talvor',
    name: { 'zh-CN': '图纸审查', en: 'Drawing review' },
    summary: {
      'zh-CN': '检查 DXF 图纸的图层、标注与尺寸，输出审查报告。',
      en: 'Checks the layers, annotations and dimensions of DXF drawings and writes a review.',
    },
    enabled: true,
    sort_order: 10,
    input_extensions: ['.dxf', '.zip'],
    efforts: ['low', 'medium', 'high'],
    default_effort: 'medium',
  },
  {
    id: 'step-inspector',
    name: { 'zh-CN': 'STEP 模型检查', en: 'STEP model check' },
    summary: {
      'zh-CN': '读取 STEP 模型，列出零件结构并标出可疑几何。',
      en: 'Reads STEP models, lists the part structure and flags suspicious geometry.',
    },
    enabled: true,
    sort_order: 20,
    input_extensions: ['.step', '.stp', '.zip'],
    efforts: ['medium', 'high'],
    default_effort: 'high',
  },
  {
    id: 'doc-summary',
    name: { 'zh-CN': '文档摘要', en: 'Document summary' },
    summary: {
      'zh-CN': '把 Markdown 或 PDF 文档浓缩成一页摘要。',
      en: 'Condenses Markdown or PDF documents into a one-page summary.',
    },
    enabled: true,
    sort_order: 30,
    input_extensions: ['.md', '.pdf', '.txt'],
    efforts: null,
    default_effort: null,
  },
];

export async function seed(backend: SeedTarget, options: SeedOptions = {}): Promise<SeedResult> {
  const client = createClient(backend.url, backend.serviceRoleKey, {
    auth: { persistSession: false, autoRefreshToken: false },
    // Node 20 has no WebSocket of its own.
    realtime: { transport: ws as never },
  });
  const email = options.adminEmail ?? 'admin@corvane.local';
  const password =
    options.adminPassword ??
    process.env.CORVANE_ADMIN_PASSWORD ??
    randomBytes(12).toString('base64url');

  const { data: list, error: listError } = await client.auth.admin.listUsers({ perPage: 1000 });
  if (listError) throw listError;
  const existing = list.users.find((u) => u.email === email);
  let adminId: string;
  if (existing) {
    const { error } = await client.auth.admin.updateUserById(existing.id, {
      password,
      app_metadata: { role: 'admin' },
      email_confirm: true,
    });
    if (error) throw error;
    adminId = existing.id;
  } else {
    const { data, error } = await client.auth.admin.createUser({
      email,
      password,
      email_confirm: true,
      app_metadata: { role: 'admin' },
      user_metadata: { display_name: 'Administrator' },
    });
    if (error) throw error;
    adminId = data.user.id;
  }

  const agents = await client.from('builtin_agents').upsert(BUILTIN_AGENTS).select('id');
  if (agents.error) throw agents.error;

  const worker = await client
    .from('workers')
    .upsert({
      id: 'demo-worker',
      name: 'Demo worker',
      status: 'idle',
      last_heartbeat_at: new Date().toISOString(),
      version: '0.2.2',
      capabilities: {
        os: 'linux',
        arch: 'x86_64',
        builtin_agents: BUILTIN_AGENTS.map((a) => a.id),
      },
      engines: ['claude-code'],
      engine_status: {
        'claude-code': {
          subscription: { kind: 'pro', label: 'Pro' },
          limits: [{ id: 'five_hour', used_percent: 12, resets_at: null }],
          checked_at: new Date().toISOString(),
          efforts: [
            { value: 'low', name: 'Low' },
            { value: 'medium', name: 'Medium' },
            { value: 'high', name: 'High' },
          ],
          effort_default: 'medium',
        },
      },
    })
    .select('id');
  if (worker.error) throw worker.error;

  const codes = Array.from({ length: options.invitations ?? 2 }, () => invitationCode());
  const invites = await client
    .from('invitations')
    .insert(codes.map((code) => ({ code, note: 'seed', max_uses: 5 })))
    .select('code');
  if (invites.error) throw invites.error;

  return {
    admin: { id: adminId, email, password },
    agents: (agents.data ?? []).map((a) => a.id as string),
    workers: (worker.data ?? []).map((w) => w.id as string),
    invitationCodes: codes,
  };
}
