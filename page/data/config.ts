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

// A test build (VITE_RUNTIME_BACKEND=1) takes its backend from the host document, so that one
// build serves every throwaway backend of the end-to-end tests. In any other build the
// condition is a constant false and the bundler drops the branch.
declare global {
  interface Window {
    __CORVANE_TEST_BACKEND__?: BackendSettings;
  }
}

function runtimeTestBackend(): BackendSettings | undefined {
  if (import.meta.env.VITE_RUNTIME_BACKEND !== '1') return undefined;
  return typeof window === 'undefined' ? undefined : window.__CORVANE_TEST_BACKEND__;
}

export const backendSettings: BackendSettings =
  runtimeTestBackend() ??
  readBackendSettings(import.meta.env as Record<string, string | undefined>);

export function backendConfigured(settings: BackendSettings = backendSettings): boolean {
  return settings.publishableKey !== '';
}

export const MISSING_KEY_WARNING =
  'Backend not configured: set VITE_SUPABASE_URL and VITE_SUPABASE_PUBLISHABLE_KEY ' +
  '(copy .env.example to .env.development.local and fill it in).';
