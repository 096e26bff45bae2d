-- Accounts: a self sign-up must carry a usable invitation code in its user metadata
-- (`invite_code`); the code loses one use in the same transaction that creates the
-- account, so a code never creates more accounts than `max_uses`, however many sign-ups
-- race for it. Accounts that the service role creates through the admin API carry a
-- `role` in their app metadata (`admin`, `worker` or `user`) and need no code.
-- Every account gets its profile row here.

create or replace function public.handle_new_user() returns trigger
language plpgsql security definer set search_path = '' as $$
declare
  v_code text := upper(btrim(coalesce(new.raw_user_meta_data ->> 'invite_code', '')));
  v_invitation public.invitations;
begin
  if coalesce(new.raw_app_meta_data ->> 'role', '') = '' then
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
  values (new.id, nullif(btrim(new.raw_user_meta_data ->> 'display_name'), ''));
  return new;
end
$$;

revoke execute on function public.handle_new_user() from public, anon, authenticated;

create trigger on_auth_user_created
  after insert on auth.users
  for each row execute function public.handle_new_user();
