-- The storage policies' helpers leave the exposed `public` schema: every function there
-- can be called through the REST API, and these are definer functions that answer
-- questions about other users' jobs. In `private` (no API role may even name it) only
-- the policies call them; a policy needs the execute right, not the schema.

create schema if not exists private;
revoke all on schema private from public;

-- Owner of the job named by the object's first folder.
create or replace function private.owns_job_folder(p_name text) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.jobs j
    where j.id::text = (storage.foldername(p_name))[1] and j.owner_id = auth.uid())
$$;

-- The worker that claimed the job named by the object's first folder, while it runs.
create or replace function private.runs_job_folder(p_name text) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.jobs j
    where j.id::text = (storage.foldername(p_name))[1]
      and j.worker_id = public.current_worker_id()
      and j.status in ('claimed', 'running'))
$$;

-- The worker that claimed the job (in any status), for reading its files.
create or replace function private.claimed_job_folder(p_name text) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.jobs j
    where j.id::text = (storage.foldername(p_name))[1]
      and j.worker_id = public.current_worker_id())
$$;

revoke execute on function private.owns_job_folder(text), private.runs_job_folder(text),
  private.claimed_job_folder(text) from public, anon;
grant execute on function private.owns_job_folder(text), private.runs_job_folder(text),
  private.claimed_job_folder(text) to authenticated, service_role;

drop policy job_artifacts_objects_select on storage.objects;
drop policy job_artifacts_objects_insert on storage.objects;
drop policy job_artifacts_objects_update on storage.objects;
drop policy job_artifacts_objects_delete on storage.objects;

create policy job_artifacts_objects_select on storage.objects for select to authenticated
  using (bucket_id = 'job-artifacts'
    and (private.owns_job_folder(name) or private.claimed_job_folder(name)));
create policy job_artifacts_objects_insert on storage.objects for insert to authenticated
  with check (bucket_id = 'job-artifacts'
    and (private.owns_job_folder(name)
      or ((storage.foldername(name))[2] = 'output' and private.runs_job_folder(name))));
create policy job_artifacts_objects_update on storage.objects for update to authenticated
  using (bucket_id = 'job-artifacts'
    and (private.owns_job_folder(name)
      or ((storage.foldername(name))[2] = 'output' and private.runs_job_folder(name))))
  with check (bucket_id = 'job-artifacts'
    and (private.owns_job_folder(name)
      or ((storage.foldername(name))[2] = 'output' and private.runs_job_folder(name))));
create policy job_artifacts_objects_delete on storage.objects for delete to authenticated
  using (bucket_id = 'job-artifacts' and private.owns_job_folder(name));

drop function public.owns_job_folder(text);
drop function public.runs_job_folder(text);
drop function public.claimed_job_folder(text);
