-- What a hosted Supabase project already has before any migration runs, with the same
-- roles and ownership: `supabase_admin` is the only superuser; `postgres` applies the
-- migrations, owns the database and `public`, but owns neither `auth` nor `storage`;
-- each service logs in as its own role (auth as `supabase_auth_admin`, storage as
-- `supabase_storage_admin`, REST as `authenticator`, realtime as
-- `supabase_realtime_admin`) and the last three switch to `anon`, `authenticated` or
-- `service_role` per request. Applied as `supabase_admin` on every start (everything here
-- is idempotent, and it also brings clusters made before these roles existed into line);
-- never applied to a hosted project.

-- ---- roles ----
do $$
declare
  r record;
begin
  for r in select * from (values
    ('anon', 'nologin noinherit'),
    ('authenticated', 'nologin noinherit'),
    ('service_role', 'nologin noinherit bypassrls'),
    ('postgres', 'login inherit nosuperuser createrole createdb bypassrls'),
    ('authenticator', 'login noinherit nosuperuser'),
    ('supabase_auth_admin', 'login noinherit nosuperuser createrole'),
    ('supabase_storage_admin', 'login noinherit nosuperuser createrole'),
    ('supabase_realtime_admin', 'login noinherit nosuperuser')
  ) as roles (name, attributes)
  loop
    if not exists (select 1 from pg_roles where rolname = r.name) then
      execute format('create role %I %s', r.name, r.attributes);
    else
      execute format('alter role %I %s', r.name, r.attributes);
    end if;
  end loop;
end
$$;

-- The services that act for a caller switch to the caller's role.
grant anon, authenticated, service_role to authenticator, supabase_storage_admin,
  supabase_realtime_admin, postgres;
-- Policies on storage.objects are the one thing in `storage` that `postgres` may change
-- (hosted projects allow it by a platform setting); membership gives it the owner's
-- rights and the event trigger below refuses every other change it tries there.
grant supabase_storage_admin to postgres;

alter database postgres owner to postgres;
revoke create on schema public from public;

create schema if not exists extensions;
create extension if not exists pgcrypto with schema extensions;
grant usage on schema extensions to anon, authenticated, service_role, postgres;

grant usage on schema public to anon, authenticated, service_role;
alter default privileges for role postgres in schema public
  grant all on tables to anon, authenticated, service_role;
alter default privileges for role postgres in schema public
  grant all on sequences to anon, authenticated, service_role;
alter default privileges for role postgres in schema public
  grant all on functions to anon, authenticated, service_role;

-- ---- auth ----
create schema if not exists auth authorization supabase_auth_admin;
alter schema auth owner to supabase_auth_admin;
grant usage on schema auth to anon, authenticated, service_role, postgres;

create table if not exists auth.users (
  id uuid primary key default gen_random_uuid(),
  aud text not null default 'authenticated',
  role text not null default 'authenticated',
  email text unique,
  encrypted_password text,
  email_confirmed_at timestamptz,
  confirmation_sent_at timestamptz,
  last_sign_in_at timestamptz,
  raw_app_meta_data jsonb not null default '{}'::jsonb,
  raw_user_meta_data jsonb not null default '{}'::jsonb,
  is_anonymous boolean not null default false,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table if not exists auth.sessions (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null references auth.users (id) on delete cascade,
  created_at timestamptz not null default now()
);

create table if not exists auth.refresh_tokens (
  id bigint generated always as identity primary key,
  token_hash text not null unique,
  session_id uuid not null references auth.sessions (id) on delete cascade,
  revoked boolean not null default false,
  created_at timestamptz not null default now()
);

-- As on hosted projects: the claims of the request (null when there are none), read
-- from the single-claim settings first, then from the claims object.
create or replace function auth.jwt() returns jsonb
language sql stable as $$
  select coalesce(
    nullif(current_setting('request.jwt.claim', true), ''),
    nullif(current_setting('request.jwt.claims', true), ''))::jsonb
$$;

create or replace function auth.uid() returns uuid
language sql stable as $$
  select coalesce(
    nullif(current_setting('request.jwt.claim.sub', true), ''),
    nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'sub')::uuid
$$;

create or replace function auth.role() returns text
language sql stable as $$
  select coalesce(
    nullif(current_setting('request.jwt.claim.role', true), ''),
    nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'role')::text
$$;

create or replace function auth.email() returns text
language sql stable as $$
  select coalesce(
    nullif(current_setting('request.jwt.claim.email', true), ''),
    nullif(current_setting('request.jwt.claims', true), '')::jsonb ->> 'email')::text
$$;

grant execute on function auth.jwt(), auth.uid(), auth.role(), auth.email()
  to anon, authenticated, service_role, postgres;
-- Migrations may reference accounts and put triggers on them, nothing more.
grant select, references, trigger on auth.users to postgres;

-- ---- storage ----
create schema if not exists storage authorization supabase_storage_admin;
alter schema storage owner to supabase_storage_admin;
grant usage on schema storage to anon, authenticated, service_role, postgres;

create table if not exists storage.buckets (
  id text primary key,
  name text not null unique,
  owner uuid,
  public boolean not null default false,
  file_size_limit bigint,
  allowed_mime_types text[],
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table if not exists storage.objects (
  id uuid primary key default gen_random_uuid(),
  bucket_id text not null references storage.buckets (id),
  name text not null,
  owner uuid,
  owner_id text,
  metadata jsonb,
  path_tokens text[] generated always as (string_to_array(name, '/')) stored,
  version text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  last_accessed_at timestamptz not null default now(),
  unique (bucket_id, name)
);
alter table storage.objects enable row level security;
alter table storage.buckets enable row level security;
grant all on storage.objects, storage.buckets to anon, authenticated, service_role, postgres;

create or replace function storage.foldername(name text) returns text[]
language sql immutable as $$
  select (string_to_array(name, '/'))[1:greatest(array_length(string_to_array(name, '/'), 1) - 1, 0)]
$$;

create or replace function storage.filename(name text) returns text
language sql immutable as $$
  select (string_to_array(name, '/'))[array_length(string_to_array(name, '/'), 1)]
$$;

create or replace function storage.extension(name text) returns text
language sql immutable as $$
  select case when storage.filename(name) like '%.%'
    then reverse(split_part(reverse(storage.filename(name)), '.', 1)) else '' end
$$;

grant execute on function storage.foldername(text), storage.filename(text), storage.extension(text)
  to anon, authenticated, service_role, postgres;

-- ---- realtime ----
do $$
begin
  if not exists (select 1 from pg_publication where pubname = 'supabase_realtime') then
    create publication supabase_realtime;
  end if;
end
$$;
alter publication supabase_realtime owner to postgres;

-- ---- ownership: each schema's objects belong to its service's role ----
do $$
declare
  r record;
begin
  for r in
    select c.oid::regclass as object, c.relkind,
           case n.nspname when 'public' then 'postgres' when 'auth' then 'supabase_auth_admin'
                          else 'supabase_storage_admin' end as wanted
      from pg_class c join pg_namespace n on n.oid = c.relnamespace
     where n.nspname in ('public', 'auth', 'storage') and c.relkind in ('r', 'p', 'v', 'm', 'S')
       and not exists (select 1 from pg_depend d
                        where d.classid = 'pg_class'::regclass and d.objid = c.oid
                          and d.deptype in ('a', 'i', 'e'))
  loop
    if pg_get_userbyid((select relowner from pg_class where oid = r.object)) <> r.wanted then
      execute format('alter %s %s owner to %I',
        case r.relkind when 'S' then 'sequence' when 'v' then 'view'
                       when 'm' then 'materialized view' else 'table' end,
        r.object, r.wanted);
    end if;
  end loop;
  for r in
    select p.oid::regprocedure as object, p.prokind,
           case n.nspname when 'public' then 'postgres' when 'auth' then 'supabase_auth_admin'
                          else 'supabase_storage_admin' end as wanted
      from pg_proc p join pg_namespace n on n.oid = p.pronamespace
     where n.nspname in ('public', 'auth', 'storage')
       and pg_get_userbyid(p.proowner) <> case n.nspname when 'public' then 'postgres'
             when 'auth' then 'supabase_auth_admin' else 'supabase_storage_admin' end
       and not exists (select 1 from pg_depend d
                        where d.classid = 'pg_proc'::regclass and d.objid = p.oid and d.deptype = 'e')
  loop
    execute format('alter %s %s owner to %I',
      case r.prokind when 'p' then 'procedure' else 'function' end, r.object, r.wanted);
  end loop;
end
$$;

-- ---- the local backend's own bookkeeping ----
create schema if not exists local_backend;
alter schema local_backend owner to supabase_admin;
revoke all on schema local_backend from public;
grant usage on schema local_backend to postgres, supabase_realtime_admin;

create table if not exists local_backend.migrations (
  name text primary key,
  applied_at timestamptz not null default now()
);
grant select, insert on local_backend.migrations to postgres;

-- Row changes of published tables, kept until the realtime dispatcher has handed them out.
create table if not exists local_backend.changes (
  id bigint generated always as identity primary key,
  schema_name text not null,
  table_name text not null,
  change_type text not null,
  record jsonb,
  old_record jsonb,
  committed_at timestamptz not null default clock_timestamp()
);
alter table local_backend.changes owner to supabase_realtime_admin;

-- Captures a change of a published table and wakes the dispatcher. The notification
-- carries the whole change when it fits (a notification holds at most 8000 bytes), else
-- only its id; the row stays until delivered, so nothing is lost when a notification is.
create or replace function local_backend.capture_change() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  change local_backend.changes;
  body text;
begin
  insert into local_backend.changes (schema_name, table_name, change_type, record, old_record)
  values (tg_table_schema, tg_table_name, tg_op,
          case when tg_op = 'DELETE' then null else to_jsonb(new) end,
          case when tg_op = 'INSERT' then null else to_jsonb(old) end)
  returning * into change;
  body := to_jsonb(change)::text;
  perform pg_notify('local_backend_changes',
    case when octet_length(body) < 7900 then body else change.id::text end);
  return null;
end
$$;
alter function local_backend.capture_change() owner to supabase_realtime_admin;
revoke all on function local_backend.capture_change() from public;

-- Which callers may see a row, all in one statement: for each (role, claims) pair the
-- check query runs as that role with those claims, so the table's grants and row-level
-- security decide. `p_check` reads the row's key from `$1` (a text array); it is
-- prepared once per connection and table, so its plan is not made again for every row.
create or replace function local_backend.visible_to(
  p_table regclass, p_check text, p_key text[], p_roles text[], p_claims text[])
returns boolean[]
language plpgsql as $$
declare
  verdicts boolean[] := '{}';
  seen boolean;
  v_statement text := 'local_backend_visible_' || p_table::oid;
begin
  for i in 1 .. coalesce(array_length(p_roles, 1), 0) loop
    if not has_table_privilege(p_roles[i], p_table, 'select') then
      verdicts := verdicts || false;
      continue;
    end if;
    perform set_config('role', p_roles[i], true);
    perform set_config('request.jwt.claims', p_claims[i], true);
    begin
      begin
        execute format('execute %I(%L)', v_statement, p_key) into seen;
      exception when invalid_sql_statement_name then
        -- the first check of this table on this connection
        execute format('prepare %I (text[]) as %s', v_statement, p_check);
        execute format('execute %I(%L)', v_statement, p_key) into seen;
      end;
    exception when others then
      -- a policy that fails for this caller (a bad claim, say) hides the row from it only
      seen := false;
    end;
    verdicts := verdicts || coalesce(seen, false);
  end loop;
  perform set_config('role', 'none', true);
  return verdicts;
end
$$;
alter function local_backend.visible_to(regclass, text, text[], text[], text[])
  owner to supabase_realtime_admin;
revoke all on function local_backend.visible_to(regclass, text, text[], text[], text[]) from public;

-- `postgres` may add policies on storage.objects, and nothing else under `storage`.
create or replace function local_backend.guard_storage_ddl() returns event_trigger
language plpgsql as $$
declare
  r record;
begin
  if current_user <> 'postgres' then
    return;
  end if;
  for r in select object_type, schema_name, object_identity from pg_event_trigger_ddl_commands() loop
    if r.object_type = 'policy' and r.object_identity like '% on storage.objects' then
      continue;
    end if;
    if r.schema_name = 'storage' or r.object_identity like '% on storage.%' then
      raise exception 'must be owner of % %', r.object_type, r.object_identity
        using errcode = '42501';
    end if;
  end loop;
end
$$;

create or replace function local_backend.guard_storage_drop() returns event_trigger
language plpgsql as $$
declare
  r record;
begin
  if current_user <> 'postgres' then
    return;
  end if;
  for r in select object_type, schema_name, object_identity from pg_event_trigger_dropped_objects() loop
    if r.schema_name = 'storage'
       and not (r.object_type = 'policy' and r.object_identity like '% on storage.objects') then
      raise exception 'must be owner of % %', r.object_type, r.object_identity
        using errcode = '42501';
    end if;
  end loop;
end
$$;

do $$
begin
  if not exists (select 1 from pg_event_trigger where evtname = 'local_backend_guard_storage') then
    create event trigger local_backend_guard_storage on ddl_command_end
      execute function local_backend.guard_storage_ddl();
  end if;
  if not exists (select 1 from pg_event_trigger where evtname = 'local_backend_guard_storage_drop') then
    create event trigger local_backend_guard_storage_drop on sql_drop
      execute function local_backend.guard_storage_drop();
  end if;
end
$$;
