-- The worker side. A worker signs in as an account whose app metadata holds
-- `role` = `worker` and `worker_id`; it upserts its own `workers` row through REST and
-- moves jobs only through these procedures.

-- Claims the next queued job this worker may run: highest priority first, then oldest.
-- Returns the claimed row, or no row when nothing fits. `skip locked` lets concurrent
-- claimers pass over a job another worker is claiming instead of both taking it.
create or replace function public.claim_job() returns setof public.jobs
language plpgsql security definer set search_path = '' as $$
declare
  v_worker_id text := public.current_worker_id();
  v_worker public.workers;
  v_job_id uuid;
begin
  if v_worker_id is null then
    raise exception 'only a worker account may claim jobs' using errcode = '42501';
  end if;
  select * into v_worker from public.workers where id = v_worker_id;
  if not found then
    raise exception 'the worker must register its row before claiming jobs' using errcode = 'P0001';
  end if;
  if v_worker.status = 'draining' then
    return;
  end if;

  select j.id into v_job_id from public.jobs j
  where j.status = 'queued'
    and (j.target_worker_id is null or j.target_worker_id = v_worker_id)
    and (j.engine is null or (
      j.engine = any (v_worker.engines)
      and coalesce(v_worker.engine_status -> j.engine -> 'subscription' ->> 'kind', '') <> 'none'))
    and (j.builtin_agent is null
      or coalesce(v_worker.capabilities -> 'builtin_agents', '[]'::jsonb) ? j.builtin_agent)
  order by j.priority desc, j.created_at, j.id
  limit 1
  for update skip locked;

  if v_job_id is null then
    return;
  end if;

  update public.jobs set status = 'claimed', worker_id = v_worker_id where id = v_job_id;
  update public.workers set current_job_id = v_job_id where id = v_worker_id;
  insert into public.job_events (job_id, kind, message) values (v_job_id, 'status', 'claimed');
  return query select * from public.jobs where id = v_job_id;
end
$$;

-- The claimed job starts running.
create or replace function public.start_job(p_job_id uuid) returns public.jobs
language plpgsql security definer set search_path = '' as $$
declare
  job public.jobs;
begin
  select * into job from public.jobs
  where id = p_job_id and worker_id = public.current_worker_id() for update;
  if not found then
    raise exception 'job not found' using errcode = 'P0002';
  end if;
  if job.status = 'cancelled' then
    raise exception 'the job was cancelled' using errcode = 'P0001';
  end if;
  if job.status <> 'claimed' then
    raise exception 'only a claimed job can start (the job is %)', job.status using errcode = 'P0001';
  end if;
  update public.jobs set status = 'running', started_at = now()
  where id = p_job_id returning * into job;
  insert into public.job_events (job_id, kind, message) values (p_job_id, 'status', 'running');
  return job;
end
$$;

-- The job ends: `succeeded` with a result summary or `failed` with an error text.
create or replace function public.finish_job(
  p_job_id uuid, p_status text, p_result_summary text default null, p_error text default null)
returns public.jobs
language plpgsql security definer set search_path = '' as $$
declare
  job public.jobs;
begin
  if p_status not in ('succeeded', 'failed') then
    raise exception 'a job finishes as succeeded or failed, not %', p_status using errcode = '22023';
  end if;
  select * into job from public.jobs
  where id = p_job_id and worker_id = public.current_worker_id() for update;
  if not found then
    raise exception 'job not found' using errcode = 'P0002';
  end if;
  if job.status = 'cancelled' then
    raise exception 'the job was cancelled' using errcode = 'P0001';
  end if;
  if job.status not in ('claimed', 'running') then
    raise exception 'only a claimed or running job can finish (the job is %)', job.status
      using errcode = 'P0001';
  end if;
  update public.jobs
  set status = p_status, finished_at = now(), result_summary = p_result_summary, error = p_error,
      started_at = coalesce(started_at, now())
  where id = p_job_id returning * into job;
  update public.workers set current_job_id = null
  where id = job.worker_id and current_job_id = p_job_id;
  insert into public.job_events (job_id, kind, message) values (p_job_id, 'status', p_status);
  return job;
end
$$;

revoke execute on function public.claim_job(), public.start_job(uuid),
  public.finish_job(uuid, text, text, text) from public, anon;
grant execute on function public.claim_job(), public.start_job(uuid),
  public.finish_job(uuid, text, text, text) to authenticated, service_role;
