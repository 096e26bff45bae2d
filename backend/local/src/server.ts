// The local backend: one HTTP server on 127.0.0.1:54421 in front of its own PostgreSQL,
// speaking what supabase-js speaks — /auth/v1, /rest/v1, /realtime/v1, /storage/v1.
// Each service connects as its hosted role (no superuser serves a request). While the
// database is away (it is restarted when it dies), requests answer 503.
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import type pg from 'pg';
import { AuthService } from './auth.ts';
import { Catalog } from './catalog.ts';
import { applyMigrations, installChangeCapture, preparePlatform } from './database.ts';
import {
  CORS_HEADERS,
  HttpError,
  bearerToken,
  headerValue,
  sendJson,
  sendJsonAndClose,
} from './http-util.ts';
import { Identity } from './identity.ts';
import {
  isPgError,
  isUnavailable,
  pgErrorBody,
  pgErrorStatus,
  unavailableBody,
} from './pg-errors.ts';
import { createPool } from './pools.ts';
import { startCluster, type Cluster } from './postgres.ts';
import {
  DEFAULT_RATE_LIMITS,
  TokenBuckets,
  tooManyRequests,
  type RateLimits,
} from './rate-limit.ts';
import { DEFAULT_REALTIME_LIMITS, RealtimeService, type RealtimeLimits } from './realtime.ts';
import { RestService } from './rest.ts';
import { loadJwtSecret, makeKeys, writeSettingsFile } from './settings.ts';
import { StorageService } from './storage.ts';

export interface BackendOptions {
  dataDir: string;
  port?: number;
  host?: string;
  /** HS256 secret for tokens; default: `CORVANE_JWT_SECRET`, else generated and kept. */
  jwtSecret?: string;
  /** Default: `CORVANE_PUBLISHABLE_KEY`, else the development key. */
  publishableKey?: string;
  /** New accounts must confirm their e-mail; default: `CORVANE_CONFIRM_EMAIL=1`. */
  confirmEmail?: boolean;
  accessTokenSeconds?: number;
  /** Largest JSON request body (REST, auth, RPC). */
  maxBodyBytes?: number;
  /** Largest uploaded object. */
  maxUploadBytes?: number;
  /**
   * Whether PostgreSQL flushes its writes to disk. Default: on, so that data survives an
   * operating-system crash; off under the test runner (throwaway clusters) or with
   * `CORVANE_PG_FSYNC=off`.
   */
  fsync?: boolean;
  rateLimits?: Partial<RateLimits>;
  realtime?: Partial<RealtimeLimits>;
  /** A request's head must have arrived this long after it started (default 20 s). */
  headersTimeoutMs?: number;
  /** A JSON body must have arrived this long after its request started (default 30 s). */
  bodyTimeoutMs?: number;
  /** Uploads slower than this on average (default 4 KiB/s) … */
  minUploadBytesPerSecond?: number;
  /** … once this long has passed (default 15 s) are cut off. */
  uploadGraceMs?: number;
}

export interface Backend {
  url: string;
  dataDir: string;
  cluster: Cluster;
  /** The publishable key (public; 46 characters by default). */
  anonKey: string;
  publishableKey: string;
  serviceRoleKey: string;
  settingsFile: string;
  stop(): Promise<void>;
}

function defaultFsync(): boolean {
  const setting = process.env.CORVANE_PG_FSYNC;
  if (setting === 'on' || setting === 'off') return setting === 'on';
  return !process.env.VITEST;
}

export async function startBackend(options: BackendOptions): Promise<Backend> {
  const cluster = await startCluster(options.dataDir, { fsync: options.fsync ?? defaultFsync() });
  try {
    return await serve(cluster, options);
  } catch (err) {
    await cluster.stop();
    throw err;
  }
}

async function serve(cluster: Cluster, options: BackendOptions): Promise<Backend> {
  await preparePlatform(cluster.pool);
  await applyMigrations(cluster.pool);
  await installChangeCapture(cluster.pool);

  const pools: pg.Pool[] = [];
  const poolFor = (service: string, user: string, max: number) => {
    const pool = createPool({
      ...cluster.connection(user),
      application_name: `local backend ${service}`,
      max,
    });
    pools.push(pool);
    return pool;
  };
  const restPool = poolFor('rest', 'authenticator', 20);
  const authPool = poolFor('auth', 'supabase_auth_admin', 8);
  const storagePool = poolFor('storage', 'supabase_storage_admin', 10);
  const realtimePool = poolFor('realtime', 'supabase_realtime_admin', 16);

  const catalog = new Catalog('public');
  await catalog.load(restPool);

  const host = options.host ?? '127.0.0.1';
  const secret = loadJwtSecret(
    options.dataDir,
    options.jwtSecret ?? process.env.CORVANE_JWT_SECRET,
  );
  const keys = await makeKeys(
    secret,
    options.publishableKey ?? (process.env.CORVANE_PUBLISHABLE_KEY || undefined),
  );
  const maxBodyBytes = options.maxBodyBytes ?? 1024 * 1024;
  const bodyDeadline = { totalMs: options.bodyTimeoutMs ?? 30_000 };
  const rateLimits = { ...DEFAULT_RATE_LIMITS, ...options.rateLimits };
  const invitationChecks = new TokenBuckets(rateLimits.invitationChecksPerAddress);

  const headersTimeout = options.headersTimeoutMs ?? 20_000;
  const server = http.createServer({
    // Bodies are bounded by their own rules (JSON deadline, upload pace); this one would
    // cut off any upload longer than five minutes.
    requestTimeout: 0,
    headersTimeout,
    // Node looks for connections past their header timeout this often (by default every
    // 30 s, which would let a slow head stay up to 30 s longer than the timeout says).
    connectionsCheckingInterval: Math.max(50, Math.min(1000, headersTimeout / 10)),
    // Idle connections stay open longer than clients keep them (Node's fetch: 4 s, browsers:
    // minutes): with the server closing first, a request that a client starts on a connection
    // just as it closes (a large upload after a pause) meets a reset instead of an answer.
    keepAliveTimeout: 75_000,
  });
  // The port is taken before the services exist (their URLs name it); requests that arrive
  // in between wait for the services instead of finding no handler.
  let markReady!: () => void;
  const ready = new Promise<void>((resolve) => (markReady = resolve));
  server.on('request', (req, res) => {
    void ready.then(() => route(req, res)).catch((err: unknown) => fail(req, res, err));
  });
  server.on('upgrade', (req, socket, head) => {
    socket.on('error', () => socket.destroy());
    void ready.then(() => {
      const u = new URL(req.url ?? '/', url);
      if (u.pathname === '/realtime/v1/websocket') realtime.handleUpgrade(req, socket, head, u);
      else socket.destroy();
    });
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 54421, host, () => resolve());
  });
  const { port } = server.address() as AddressInfo;
  const url = `http://${host}:${port}`;

  const identity = new Identity(keys, `${url}/auth/v1`);
  const auth = new AuthService(authPool, identity, {
    confirmEmail: options.confirmEmail ?? process.env.CORVANE_CONFIRM_EMAIL === '1',
    accessTokenSeconds: options.accessTokenSeconds ?? 3600,
    maxBodyBytes,
    bodyDeadline,
    rateLimits,
  });
  const rest = new RestService(restPool, catalog, maxBodyBytes, bodyDeadline);
  const storage = new StorageService(
    storagePool,
    options.dataDir,
    options.maxUploadBytes ?? 1024 ** 3,
    maxBodyBytes,
    bodyDeadline,
    {
      minBytesPerSecond: options.minUploadBytesPerSecond ?? 4096,
      graceMs: options.uploadGraceMs ?? 15_000,
    },
  );
  const realtime = new RealtimeService(
    realtimePool,
    {
      ...cluster.connection('supabase_realtime_admin'),
      application_name: 'local backend realtime listener',
    },
    catalog,
    identity,
    { ...DEFAULT_REALTIME_LIMITS, ...options.realtime },
  );
  await realtime.start();

  markReady();

  async function route(req: http.IncomingMessage, res: http.ServerResponse) {
    const u = new URL(req.url ?? '/', url);
    if (req.method === 'OPTIONS') {
      res.writeHead(204, CORS_HEADERS);
      return void res.end();
    }
    if (u.pathname === '/health' && req.method === 'GET') {
      try {
        await restPool.query('select 1');
        return sendJson(res, 200, { status: 'ok' });
      } catch {
        return sendJson(res, 503, { status: 'database unavailable' });
      }
    }
    const m = /^\/(auth|rest|storage)\/v1\/?(.*)$/.exec(u.pathname);
    if (!m) throw new HttpError(404, { message: 'not found' });
    const [, service, rest_] = m;
    const apikey = headerValue(req, 'apikey') ?? u.searchParams.get('apikey') ?? undefined;
    if (service === 'storage' && rest_!.startsWith('object/public/')) {
      return storage.handle(req, res, null, rest_!);
    }
    const caller = await identity.fromRequest(apikey, bearerToken(req));
    if (service === 'auth') return auth.handle(req, res, u, caller, rest_!);
    if (service === 'rest' && rest_ === 'rpc/invitation_valid') {
      if (!invitationChecks.take(req.socket.remoteAddress ?? '')) {
        const { code, message } = tooManyRequests().body;
        throw new HttpError(429, { code, message, details: null, hint: null });
      }
    }
    try {
      if (service === 'rest') return await rest.handle(req, res, u, caller, rest_!);
      return await storage.handle(req, res, caller, rest_!);
    } catch (err) {
      if (isPgError(err) && !isUnavailable(err)) {
        throw new HttpError(pgErrorStatus(err.code, caller), pgErrorBody(err));
      }
      throw err;
    }
  }

  function fail(req: http.IncomingMessage, res: http.ServerResponse, err: unknown) {
    if (res.headersSent) {
      res.destroy();
      return;
    }
    const u = new URL(req.url ?? '/', url);
    let status = 500;
    let body: Record<string, unknown> = { message: 'internal error' };
    if (err instanceof HttpError) {
      status = err.status;
      body = err.body;
    } else if (isUnavailable(err)) {
      // Never the socket path or the driver's own words: the database is away for now.
      status = 503;
      body = unavailableBody();
    } else if (isPgError(err)) {
      status = err.code === '42501' ? 403 : 500;
      body = pgErrorBody(err);
    } else {
      console.error(`local backend: ${req.method} ${u.pathname} failed:`, (err as Error)?.message);
    }
    if (u.pathname.startsWith('/storage/') && !('statusCode' in body)) {
      body = {
        statusCode: String(status),
        error: String(body.code ?? 'error'),
        message: body.message,
      };
    } else if (u.pathname.startsWith('/auth/') && !('msg' in body)) {
      body = { code: body.code, error_code: body.code, msg: body.message, message: body.message };
    }
    // A request whose body was not read to its end closes its connection rather than
    // reading the rest of the body as the next request.
    if (req.complete) sendJson(res, status, body);
    else sendJsonAndClose(req, res, status, body);
  }

  const settingsFile = writeSettingsFile(options.dataDir, url, keys);
  return {
    url,
    dataDir: options.dataDir,
    cluster,
    anonKey: keys.publishableKey,
    publishableKey: keys.publishableKey,
    serviceRoleKey: keys.serviceRoleKey,
    settingsFile,
    async stop() {
      await realtime.stop();
      await new Promise<void>((resolve) => {
        server.close(() => resolve());
        server.closeAllConnections();
      });
      await Promise.all(pools.map((p) => p.end().catch(() => {})));
      await cluster.stop();
    },
  };
}
