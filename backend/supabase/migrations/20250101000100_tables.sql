-- The hub's tables. Every id that names an account is the auth user's id.

create table public.profiles (
  id uuid primary key references auth.users (id) on delete cascade,
  display_name text,
  locale text not null default 'zh-CN' check (locale in ('zh-CN', 'en'))
);

create table public.invitations (
  code text primary key check (code ~ '^[A-HJ-NP-Z2-9]{10}$'),
  note text check (char_length(note) <= 200),
  max_uses integer not null default 1 check (max_uses > 0),
  uses integer not null default 0 check (uses >= 0),
  expires_at timestamptz,
  revoked_at timestamptz,
  created_at timestamptz not null default now()
);
create index invitations_created_at_idx on public.invitations (created_at desc);

create table public.builtin_agents (
  id text primary key,
  name jsonb not null check (jsonb_typeof(name) = 'object'),
  summary jsonb not null default '{}'::jsonb check (jsonb_typeof(summary) = 'object'),
  enabled boolean not null default true,
  sort_order integer not null default 0,
  input_extensions text[] not null default '{}',
  efforts text[],
  default_effort text
);

create table public.workers (
  id text primary key,
  name text not null,
  status text not null default 'offline'
    check (status in ('offline', 'idle', 'busy', 'draining')),
  last_heartbeat_at timestamptz,
  version text,
  capabilities jsonb check (capabilities is null or jsonb_typeof(capabilities) = 'object'),
  engines text[] not null default '{}',
  engine_status jsonb check (engine_status is null or jsonb_typeof(engine_status) = 'object'),
  current_job_id uuid
);
create index workers_name_idx on public.workers (name);

create table public.worker_accounts (
  worker_id text not null references public.workers (id) on delete cascade,
  engine text not null,
  email text,
  organization text,
  primary key (worker_id, engine)
);

create table public.jobs (
  id uuid primary key default gen_random_uuid(),
  owner_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  title text not null,
  instructions text not null default '',
  engine text,
  target_worker_id text references public.workers (id) on delete set null,
  builtin_agent text references public.builtin_agents (id),
  options jsonb not null default '{}'::jsonb check (jsonb_typeof(options) = 'object'),
  priority integer not null default 0,
  status text not null default 'draft'
    check (status in ('draft', 'queued', 'claimed', 'running', 'succeeded', 'failed', 'cancelled')),
  worker_id text references public.workers (id) on delete set null,
  created_at timestamptz not null default now(),
  started_at timestamptz,
  finished_at timestamptz,
  result_summary text,
  error text,
  metadata jsonb not null default '{}'::jsonb check (jsonb_typeof(metadata) = 'object')
);
create index jobs_owner_created_idx on public.jobs (owner_id, created_at desc);
create index jobs_queue_idx on public.jobs (priority desc, created_at) where status = 'queued';
create index jobs_worker_idx on public.jobs (worker_id) where worker_id is not null;

alter table public.workers
  add constraint workers_current_job_fk foreign key (current_job_id)
  references public.jobs (id) on delete set null;

create table public.job_events (
  id bigint generated always as identity primary key,
  job_id uuid not null references public.jobs (id) on delete cascade,
  kind text not null,
  message text,
  payload jsonb,
  created_at timestamptz not null default now()
);
create index job_events_job_idx on public.job_events (job_id, id);

create table public.job_artifacts (
  id uuid primary key default gen_random_uuid(),
  job_id uuid not null references public.jobs (id) on delete cascade,
  kind text not null check (kind in ('input', 'output')),
  name text not null,
  storage_path text not null,
  mime_type text,
  size_bytes bigint check (size_bytes >= 0),
  created_at timestamptz not null default now()
);
create index job_artifacts_job_idx on public.job_artifacts (job_id, created_at);
