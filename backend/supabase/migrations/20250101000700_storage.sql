-- Buckets and their access rules. `job-artifacts` holds a job's files under the job's
-- id (`<job id>/input/…` from the page, `<job id>/output/…` from the worker);
-- `app-updates` holds the published update manifests and bundles.

insert into storage.buckets (id, name, public)
values ('job-artifacts', 'job-artifacts', false), ('app-updates', 'app-updates', true)
on conflict (id) do update set public = excluded.public;

-- Owner of the job named by the object's first folder.
create or replace function public.owns_job_folder(p_name text) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.jobs j
    where j.id::text = (storage.foldername(p_name))[1] and j.owner_id = auth.uid())
$$;

-- The worker that claimed the job named by the object's first folder, while it runs.
create or replace function public.runs_job_folder(p_name text) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.jobs j
    where j.id::text = (storage.foldername(p_name))[1]
      and j.worker_id = public.current_worker_id()
      and j.status in ('claimed', 'running'))
$$;

-- The worker that claimed the job (in any status), for reading its files.
create or replace function public.claimed_job_folder(p_name text) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.jobs j
    where j.id::text = (storage.foldername(p_name))[1]
      and j.worker_id = public.current_worker_id())
$$;

revoke execute on function public.owns_job_folder(text), public.runs_job_folder(text),
  public.claimed_job_folder(text) from public, anon;
grant execute on function public.owns_job_folder(text), public.runs_job_folder(text),
  public.claimed_job_folder(text) to authenticated, service_role;

create policy job_artifacts_objects_select on storage.objects for select to authenticated
  using (bucket_id = 'job-artifacts'
    and (public.owns_job_folder(name) or public.claimed_job_folder(name)));
create policy job_artifacts_objects_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'job-artifacts'
    and (public.owns_job_folder(name)
      or ((storage.foldername(name))[2] = 'output' and public.runs_job_folder(name))));
create policy job_artifacts_objects_update on storage.objects for update to authenticated
  using (bucket_id = 'job-artifacts'
    and (public.owns_job_folder(name)
      or ((storage.foldername(name))[2] = 'output' and public.runs_job_folder(name))))
  with check (bucket_id = 'job-artifacts'
    and (public.owns_job_folder(name)
      or ((storage.foldername(name))[2] = 'output' and public.runs_job_folder(name))));
create policy job_artifacts_objects_delete on storage.objects for delete to authenticated
  using (bucket_id = 'job-artifacts' and public.owns_job_folder(name));

-- Anyone reads the update bucket; only the service role (which bypasses these rules)
-- writes it.
create policy app_updates_objects_select on storage.objects for select to anon, authenticated
  using (bucket_id = 'app-updates');
