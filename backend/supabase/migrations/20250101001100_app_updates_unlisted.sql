-- The public `app-updates` bucket is read through its public URLs, which need no policy.
-- The select policy let anyone list every object in it through the storage API; it goes.
drop policy app_updates_objects_select on storage.objects;
