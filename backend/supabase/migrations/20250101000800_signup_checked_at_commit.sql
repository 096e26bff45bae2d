-- Accounts are checked when their transaction commits, not when their row is inserted.
-- The hosted auth service inserts an account with only the provider in its app metadata
-- and applies the app metadata given through the admin API (`role`) in a later update of
-- the same transaction, so a check on insert never sees that role and refuses every
-- administrator and worker account. A deferred constraint trigger runs at commit and
-- reads the row as it stands then: an account with a `role` needs no code; any other
-- needs a usable invitation code (`invite_code` in its user metadata), which loses one
-- use in the same transaction. Every account gets its profile row here.

create schema if not exists private;
revoke all on schema private from public;

create or replace function private.check_new_account() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  v_user auth.users;
  v_code text;
  v_invitation public.invitations;
begin
  select * into v_user from auth.users where id = new.id;
  if not found then
    return null; -- created and removed again in one transaction
  end if;
  v_code := upper(btrim(coalesce(v_user.raw_user_meta_data ->> 'invite_code', '')));

  if coalesce(v_user.raw_app_meta_data ->> 'role', '') = '' then
    if v_code = '' then
      raise exception 'an invitation code is required to sign up' using errcode = 'P0001';
    end if;
    -- The row lock taken by this update serialises concurrent sign-ups on one code;
    -- each re-checks the use count after the previous one committed.
    update public.invitations set uses = uses + 1
    where code = v_code
      and revoked_at is null
      and (expires_at is null or expires_at > now())
      and uses < max_uses;
    if not found then
      select * into v_invitation from public.invitations where code = v_code;
      if not found then
        raise exception 'the invitation code is invalid' using errcode = 'P0001';
      elsif v_invitation.revoked_at is not null then
        raise exception 'the invitation code has been revoked' using errcode = 'P0001';
      elsif v_invitation.expires_at is not null and v_invitation.expires_at <= now() then
        raise exception 'the invitation code has expired' using errcode = 'P0001';
      else
        raise exception 'the invitation code has been used up' using errcode = 'P0001';
      end if;
    end if;
  end if;

  insert into public.profiles (id, display_name)
  values (v_user.id, nullif(btrim(v_user.raw_user_meta_data ->> 'display_name'), ''))
  on conflict (id) do nothing;
  return null;
end
$$;

revoke execute on function private.check_new_account() from public, anon, authenticated;

create constraint trigger on_auth_user_created_check
  after insert on auth.users
  deferrable initially deferred
  for each row execute function private.check_new_account();

-- The insert-time trigger of the earlier check stays in place (a role that does not own
-- auth.users may create a trigger there but not drop it); its function now does nothing.
create or replace function public.handle_new_user() returns trigger
language plpgsql security definer set search_path = '' as $$
begin
  return new;
end
$$;
