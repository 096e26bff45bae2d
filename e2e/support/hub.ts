// The shared fixture of the tests that run against a throwaway local backend: a test file
// calls useHub() once at its top and reads what it needs from the returned object inside its
// tests. The hub starts the backend (its own PostgreSQL in a temporary folder), seeds it,
// serves the test build of the page pointed at it, opens Chromium and, if asked, one signed-in
// tab; everything is stopped and removed after the file's last test.
import { mkdtemp, rm } from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import type { Browser, BrowserContext, BrowserContextOptions, Page } from 'playwright-core';
import { afterAll, beforeAll } from 'vitest';
import { startBackend, type BackendOptions } from '../../backend/local/src/server.ts';
import { seed, type SeedResult } from '../../backend/local/src/seed.ts';
import { launchChromium } from './chromium.ts';
import { serveStatic, type StaticServer } from './static-server.ts';
import { builtTestPage } from './test-page.ts';

export type Backend = Awaited<ReturnType<typeof startBackend>>;

export interface HubOptions {
  /** Settings of the backend beyond its folder and port. */
  backend?: Omit<BackendOptions, 'dataDir' | 'port'>;
  /** How many invitation codes the seed creates. */
  invitations?: number;
  /** Runs after seeding, before the browser opens: data the first page load must see. */
  prepare?: (hub: Hub) => Promise<void>;
  /** Serve the page and open Chromium (default true). */
  browser?: boolean;
  /** Open one tab in English at this path and sign the administrator in. */
  signedInTab?: { path: string; context?: BrowserContextOptions };
  /** Time for the whole start (backend, seed, browser, sign-in). */
  startTimeoutMs?: number;
}

export interface Hub {
  backend: Backend;
  seeded: SeedResult;
  /** The test page, served against this backend. */
  server: StaticServer;
  browser: Browser;
  /** The signed-in tab and its context, with signedInTab. */
  context: BrowserContext;
  page: Page;
  /**
   * Stops the backend and starts it again on the same port and data folder, as a restart of
   * the real backend would: its rows, accounts and JWT secret (so the tab's session) survive.
   * `backend` names the new one afterwards.
   */
  restartBackend(): Promise<Backend>;
}

/**
 * A client of the backend that never opens realtime (Node 20 has no WebSocket of its own);
 * with the service-role key unless another key is given.
 */
export function restClient(backend: Backend, key = backend.serviceRoleKey): SupabaseClient {
  return createClient(backend.url, key, {
    auth: { persistSession: false, autoRefreshToken: false },
    realtime: { transport: NoSocket as never },
  });
}

class NoSocket {
  constructor() {
    throw new Error('this client never opens realtime');
  }
}

export interface NewMember {
  id: string;
  email: string;
  password: string;
}

/**
 * Signs a new account up through the backend's public sign-up with an invitation code; the
 * e-mail is made unique unless one is given.
 */
export async function signUpMember(
  backend: Backend,
  inviteCode: string,
  options: { email?: string; displayName?: string } = {},
): Promise<NewMember> {
  const email =
    options.email ?? `member.${Date.now()}.${Math.random().toString(36).slice(2, 8)}@example.test`;
  const password = 'member password 1';
  const data: Record<string, string> = { invite_code: inviteCode };
  if (options.displayName !== undefined) data.display_name = options.displayName;
  const created = await restClient(backend, backend.anonKey).auth.signUp({
    email,
    password,
    options: { data },
  });
  const id = created.data.user?.id;
  if (created.error || !id) {
    throw new Error(`sign-up of ${email} failed: ${created.error?.message ?? 'no user'}`);
  }
  return { id, email, password };
}

/** Fills the sign-in form and waits for the signed-in frame. */
export async function signIn(page: Page, email: string, password: string): Promise<void> {
  await page.fill('#auth-email', email);
  await page.fill('#auth-password', password);
  await page.click('#auth-submit-btn');
  await page.waitForSelector('#side-menu');
}

/** Navigates inside the page (no reload), as a click on a link does. */
export async function navigate(page: Page, to: string): Promise<void> {
  await page.evaluate((where) => {
    history.pushState(null, '', where);
    dispatchEvent(new PopStateEvent('popstate'));
  }, to);
}

export function useHub(options: HubOptions = {}): Hub {
  let dataDir: string | undefined;
  const hub = {
    async restartBackend() {
      const port = Number(new URL(hub.backend.url).port);
      await hub.backend.stop();
      hub.backend = await startBackend({ ...options.backend, dataDir: dataDir!, port });
      return hub.backend;
    },
  } as Hub;

  beforeAll(async () => {
    dataDir = await mkdtemp(path.join(os.tmpdir(), 'corvane-e2e-backend-'));
    hub.backend = await startBackend({ ...options.backend, dataDir, port: 0 });
    hub.seeded = await seed(hub.backend, { invitations: options.invitations ?? 1 });
    await options.prepare?.(hub);
    if (options.browser === false) return;
    hub.server = await serveStatic(builtTestPage(), hub.backend);
    hub.browser = await launchChromium();
    if (!options.signedInTab) return;
    hub.context = await hub.browser.newContext(options.signedInTab.context);
    await hub.context.addInitScript(() => localStorage.setItem('corvane-locale', 'en'));
    hub.page = await hub.context.newPage();
    await hub.page.goto(hub.server.url + options.signedInTab.path);
    await signIn(hub.page, hub.seeded.admin.email, hub.seeded.admin.password);
  }, options.startTimeoutMs ?? 240_000);

  afterAll(async () => {
    await hub.context?.close();
    await hub.browser?.close();
    await hub.server?.close();
    await hub.backend?.stop();
    if (dataDir) await rm(dataDir, { recursive: true, force: true });
  });

  return hub;
}
