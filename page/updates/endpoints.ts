// Where releases are published: the public `app-updates` bucket of the backend the page was
// built for, and the website named to users of the portable edition.
import { backendSettings } from '../data/config';

export interface UpdateEndpoints {
  /** The bucket's public address; bundle paths in the web manifest are relative to it. */
  base: string;
  desktopManifest: string;
  webManifest: string;
}

export function updateEndpoints(backendUrl: string): UpdateEndpoints {
  const base = `${backendUrl.replace(/\/+$/, '')}/storage/v1/object/public/app-updates`;
  return {
    base,
    desktopManifest: `${base}/desktop/latest.json`,
    webManifest: `${base}/web/latest.json`,
  };
}

export const UPDATE_ENDPOINTS: UpdateEndpoints = updateEndpoints(backendSettings.url);

export const DEFAULT_WEBSITE_HOST = 'corvane.velk.com';

/** The product website's host name, a build setting (VITE_UPDATES_WEBSITE_HOST). */
export function readWebsiteHost(env: Record<string, string | undefined>): string {
  return (env.VITE_UPDATES_WEBSITE_HOST ?? '').trim() || DEFAULT_WEBSITE_HOST;
}

export const WEBSITE_HOST: string = readWebsiteHost(
  import.meta.env as Record<string, string | undefined>,
);
