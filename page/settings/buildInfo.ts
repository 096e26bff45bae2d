// Facts fixed when the page is built: its own version, the UI kit it is built with and the
// backend it talks to. The bundler inlines the version field, not the whole manifest.
import { backendSettings } from '../data/config';
import { version as pageVersion } from '../package.json';

/** The UI kit's name and version, set by the build (vite.config.ts). */
declare const __UI_KIT__: string;

export const UI_VERSION = `v${pageVersion}`;
export const DESIGN_SYSTEM = __UI_KIT__;
export const AGENT_PROTOCOL = 'ACP v1';

/** The host name of a base URL, or the text itself when it is not a URL. */
export function hostName(url: string): string {
  try {
    return new URL(url).hostname;
  } catch {
    return url;
  }
}

export const BACKEND_HOST = hostName(backendSettings.url);
