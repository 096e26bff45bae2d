-- Row changes the page listens to: jobs and workers (insert, update, delete) and new
-- events and artifacts.
alter publication supabase_realtime
  add table public.jobs, public.workers, public.job_events, public.job_artifacts;
