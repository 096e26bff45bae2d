// Backend settings, fixed when the page is built (see .env.example).
export interface BackendSettings {
  url: string;
  publishableKey: string;
}

export const DEFAULT_BACKEND_URL = 'http://127.0.0.1:54421';

export function readBackendSettings(env: Record<string, string | undefined>): BackendSettings {
  return {
    url: (env.VITE_SUPABASE_URL ?? '').trim() || DEFAULT_BACKEND_URL,
    publishableKey: (env.VITE_SUPABASE_PUBLISHABLE_KEY ?? '').trim(),
  };
}

export const backendSettings: BackendSettings = readBackendSettings(
  import.meta.env as Record<string, string | undefined>,
);

export function backendConfigured(settings: BackendSettings = backendSettings): boolean {
  return settings.publishableKey !== '';
}

export const MISSING_KEY_WARNING =
  'Backend not configured: set VITE_SUPABASE_URL and VITE_SUPABASE_PUBLISHABLE_KEY ' +
  '(copy .env.example to .env.development.local and fill it in).';
