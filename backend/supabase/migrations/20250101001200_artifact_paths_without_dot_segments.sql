-- An artifact's storage path names an object in its job's folder. The insert policy checks
-- that the path starts with the job's id, which `<job id>/../<other job id>/…` also does:
-- such paths (and `.` or empty segments) are refused for every writer.
alter table public.job_artifacts add constraint job_artifacts_storage_path_segments
  check (storage_path !~ '(^|/)\.{0,2}(/|$)');
