-- Who may do what. Row-level security decides per row; column grants keep the fields
-- that only the backend and workers write (status, owner, worker, uses, timestamps)
-- out of reach of the REST API. A verb without a policy is refused.

create or replace function public.is_admin() returns boolean
language sql stable set search_path = '' as $$
  select coalesce(auth.jwt() -> 'app_metadata' ->> 'role', '') = 'admin'
$$;

-- The worker id a worker account is bound to; null for every other caller.
create or replace function public.current_worker_id() returns text
language sql stable set search_path = '' as $$
  select case when auth.jwt() -> 'app_metadata' ->> 'role' = 'worker'
    then nullif(auth.jwt() -> 'app_metadata' ->> 'worker_id', '') end
$$;

alter table public.profiles enable row level security;
alter table public.invitations enable row level security;
alter table public.builtin_agents enable row level security;
alter table public.workers enable row level security;
alter table public.worker_accounts enable row level security;
alter table public.jobs enable row level security;
alter table public.job_events enable row level security;
alter table public.job_artifacts enable row level security;

-- Table privileges: nothing for signed-out callers; signed-in callers get exactly the
-- columns they may write. The service role keeps everything.
revoke all on public.profiles, public.invitations, public.builtin_agents, public.workers,
  public.worker_accounts, public.jobs, public.job_events, public.job_artifacts from anon, authenticated;
grant all on public.profiles, public.invitations, public.builtin_agents, public.workers,
  public.worker_accounts, public.jobs, public.job_events, public.job_artifacts to service_role;

grant select on public.profiles, public.invitations, public.builtin_agents, public.workers,
  public.worker_accounts, public.jobs, public.job_events, public.job_artifacts to authenticated;
grant update (display_name, locale) on public.profiles to authenticated;
grant insert (code, note, max_uses, expires_at) on public.invitations to authenticated;
grant update (note, max_uses, expires_at, revoked_at) on public.invitations to authenticated;
grant delete on public.invitations to authenticated;
grant insert, update, delete on public.worker_accounts to authenticated;
grant insert, update (id, name, status, last_heartbeat_at, version, capabilities, engines,
  engine_status, current_job_id) on public.workers to authenticated;
grant insert (id, title, instructions, engine, target_worker_id, builtin_agent, options,
  priority, metadata) on public.jobs to authenticated;
grant update (title, instructions, engine, target_worker_id, builtin_agent, options, priority)
  on public.jobs to authenticated;
grant delete on public.jobs to authenticated;
grant insert (job_id, kind, message, payload, created_at) on public.job_events to authenticated;
grant insert (job_id, kind, name, storage_path, mime_type, size_bytes) on public.job_artifacts
  to authenticated;

-- profiles: the own row, read and update; rows are created by the sign-up trigger.
create policy profiles_select on public.profiles for select to authenticated
  using (id = (select auth.uid()));
create policy profiles_update on public.profiles for update to authenticated
  using (id = (select auth.uid())) with check (id = (select auth.uid()));

-- invitations and worker accounts: administrators only.
create policy invitations_select on public.invitations for select to authenticated
  using ((select public.is_admin()));
create policy invitations_insert on public.invitations for insert to authenticated
  with check ((select public.is_admin()));
create policy invitations_update on public.invitations for update to authenticated
  using ((select public.is_admin())) with check ((select public.is_admin()));
create policy invitations_delete on public.invitations for delete to authenticated
  using ((select public.is_admin()));

create policy worker_accounts_select on public.worker_accounts for select to authenticated
  using ((select public.is_admin()));
create policy worker_accounts_insert on public.worker_accounts for insert to authenticated
  with check ((select public.is_admin()));
create policy worker_accounts_update on public.worker_accounts for update to authenticated
  using ((select public.is_admin())) with check ((select public.is_admin()));
create policy worker_accounts_delete on public.worker_accounts for delete to authenticated
  using ((select public.is_admin()));

-- built-in agents: read by everyone signed in, written by the service role.
create policy builtin_agents_select on public.builtin_agents for select to authenticated
  using (true);

-- workers: read by everyone signed in; a worker account writes only its own row.
create policy workers_select on public.workers for select to authenticated using (true);
create policy workers_insert on public.workers for insert to authenticated
  with check (id = (select public.current_worker_id()));
create policy workers_update on public.workers for update to authenticated
  using (id = (select public.current_worker_id()))
  with check (id = (select public.current_worker_id()));

-- jobs: the owner's own rows; the worker that claimed a job reads it too. Owners edit
-- only drafts; status moves only through the procedures.
create policy jobs_select on public.jobs for select to authenticated
  using (owner_id = (select auth.uid()) or worker_id = (select public.current_worker_id()));
create policy jobs_insert on public.jobs for insert to authenticated
  with check (owner_id = (select auth.uid()));
create policy jobs_update on public.jobs for update to authenticated
  using (owner_id = (select auth.uid()) and status = 'draft')
  with check (owner_id = (select auth.uid()));
create policy jobs_delete on public.jobs for delete to authenticated
  using (owner_id = (select auth.uid()));

-- events: read with the job; appended only by the worker running the job.
create policy job_events_select on public.job_events for select to authenticated
  using (exists (select 1 from public.jobs j where j.id = job_id));
create policy job_events_insert on public.job_events for insert to authenticated
  with check (exists (
    select 1 from public.jobs j
    where j.id = job_id and j.worker_id = (select public.current_worker_id())
      and j.status in ('claimed', 'running')));

-- artifacts: read with the job; the owner records input files of a draft, the worker
-- running the job records outputs. The path must lie in the job's own folder.
create policy job_artifacts_select on public.job_artifacts for select to authenticated
  using (exists (select 1 from public.jobs j where j.id = job_id));
create policy job_artifacts_insert on public.job_artifacts for insert to authenticated
  with check (
    storage_path like job_id::text || '/%'
    and (
      (kind = 'input' and exists (
        select 1 from public.jobs j
        where j.id = job_id and j.owner_id = (select auth.uid()) and j.status = 'draft'))
      or (kind = 'output' and exists (
        select 1 from public.jobs j
        where j.id = job_id and j.worker_id = (select public.current_worker_id())
          and j.status in ('claimed', 'running')))));
