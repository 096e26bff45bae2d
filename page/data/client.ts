// The page's one backend client, created at start-up and kept for the page's whole life.
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import {
  backendConfigured,
  backendSettings,
  MISSING_KEY_WARNING,
  type BackendSettings,
} from './config';

export const AUTH_STORAGE_KEY = 'corvane-auth';

// Without a key the client still has to exist (the frame shows a warning bar instead of
// failing); every request then fails at the service, which says why.
const UNCONFIGURED_KEY = 'unconfigured';

let client: SupabaseClient | undefined;

export function createBackendClient(settings: BackendSettings = backendSettings): SupabaseClient {
  if (!backendConfigured(settings)) console.warn(MISSING_KEY_WARNING);
  return createClient(settings.url, settings.publishableKey || UNCONFIGURED_KEY, {
    auth: {
      storageKey: AUTH_STORAGE_KEY,
      persistSession: true,
      autoRefreshToken: true,
      detectSessionInUrl: false,
    },
  });
}

/** The shared client; created on first use when start-up has not made it yet. */
export function backend(): SupabaseClient {
  client ??= createBackendClient();
  return client;
}

export function initBackend(): SupabaseClient {
  return backend();
}
