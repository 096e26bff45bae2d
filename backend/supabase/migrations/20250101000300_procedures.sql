-- Remote procedures of the page: invitation check, submitting and cancelling a job.

create or replace function public.invitation_valid(p_code text) returns boolean
language sql stable security definer set search_path = '' as $$
  select exists (
    select 1 from public.invitations i
    where i.code = upper(btrim(p_code))
      and i.revoked_at is null
      and (i.expires_at is null or i.expires_at > now())
      and i.uses < i.max_uses)
$$;

-- Moves the caller's draft to the queue and returns the updated row.
create or replace function public.submit_job(p_job_id uuid) returns public.jobs
language plpgsql security definer set search_path = '' as $$
declare
  job public.jobs;
begin
  select * into job from public.jobs
  where id = p_job_id and owner_id = auth.uid() for update;
  if not found then
    raise exception 'job not found' using errcode = 'P0002';
  end if;
  if job.status <> 'draft' then
    raise exception 'only a draft can be submitted (the job is %)', job.status
      using errcode = 'P0001';
  end if;
  update public.jobs set status = 'queued' where id = p_job_id returning * into job;
  insert into public.job_events (job_id, kind, message) values (p_job_id, 'status', 'queued');
  return job;
end
$$;

-- Cancels the caller's active job and returns the updated row.
create or replace function public.cancel_job(p_job_id uuid) returns public.jobs
language plpgsql security definer set search_path = '' as $$
declare
  job public.jobs;
begin
  select * into job from public.jobs
  where id = p_job_id and owner_id = auth.uid() for update;
  if not found then
    raise exception 'job not found' using errcode = 'P0002';
  end if;
  if job.status not in ('queued', 'claimed', 'running') then
    raise exception 'only a queued, claimed or running job can be cancelled (the job is %)',
      job.status using errcode = 'P0001';
  end if;
  update public.jobs set status = 'cancelled', finished_at = now()
  where id = p_job_id returning * into job;
  insert into public.job_events (job_id, kind, message) values (p_job_id, 'status', 'cancelled');
  return job;
end
$$;

revoke execute on function public.invitation_valid(text), public.submit_job(uuid),
  public.cancel_job(uuid), public.is_admin(), public.current_worker_id() from public, anon;
grant execute on function public.invitation_valid(text) to anon, authenticated, service_role;
grant execute on function public.submit_job(uuid), public.cancel_job(uuid)
  to authenticated, service_role;
grant execute on function public.is_admin(), public.current_worker_id()
  to authenticated, service_role;
