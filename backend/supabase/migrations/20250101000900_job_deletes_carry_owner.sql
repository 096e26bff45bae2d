-- A deleted job must reach its owner's other tabs and devices. Realtime matches the
-- filter of a DELETE (the page filters jobs on `owner_id`) against the old row, which
-- carries only the table's replica identity, and by default that is the primary key
-- alone. With an identity of (id, owner_id) the owner filter matches. What subscribers
-- receive does not grow: under row-level security a DELETE's old row is sent as its
-- primary key only.
create unique index jobs_id_owner_idx on public.jobs (id, owner_id);
alter table public.jobs replica identity using index jobs_id_owner_idx;
