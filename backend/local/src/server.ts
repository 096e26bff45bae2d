// The local backend: one HTTP server on 127.0.0.1:54421 in front of its own PostgreSQL,
// speaking what supabase-js speaks — /auth/v1, /rest/v1, /realtime/v1, /storage/v1.
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { AuthService } from './auth.ts';
import { Catalog } from './catalog.ts';
import { applyMigrations, installChangeCapture, preparePlatform } from './database.ts';
import { CORS_HEADERS, HttpError, bearerToken, headerValue, sendJson } from './http-util.ts';
import { Identity } from './identity.ts';
import { isPgError, pgErrorBody, pgErrorStatus } from './pg-errors.ts';
import { startCluster, type Cluster } from './postgres.ts';
import { RealtimeService } from './realtime.ts';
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

export async function startBackend(options: BackendOptions): Promise<Backend> {
  const cluster = await startCluster(options.dataDir);
  try {
    return await serve(cluster, options);
  } catch (err) {
    await cluster.stop();
    throw err;
  }
}

async function serve(cluster: Cluster, options: BackendOptions): Promise<Backend> {
  const pool = cluster.pool;
  await preparePlatform(pool);
  await applyMigrations(pool);
  await installChangeCapture(pool);
  const catalog = new Catalog('public');
  await catalog.load(pool);

  const host = options.host ?? '127.0.0.1';
  const secret = loadJwtSecret(options.dataDir, options.jwtSecret ?? process.env.CORVANE_JWT_SECRET);
  const keys = await makeKeys(secret, options.publishableKey ?? (process.env.CORVANE_PUBLISHABLE_KEY || undefined));
  const maxBodyBytes = options.maxBodyBytes ?? 1024 * 1024;

  const server = http.createServer();
  // The port is taken before the services exist (their URLs name it); requests that arrive
  // in between wait for the services instead of finding no handler.
  let markReady!: () => void;
  const ready = new Promise<void>((resolve) => (markReady = resolve));
  server.on('request', (req, res) => {
    void ready.then(() => route(req, res)).catch((err: unknown) => fail(req, res, err));
  });
  server.on('upgrade', (req, socket, head) => {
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
  const auth = new AuthService(pool, identity, {
    confirmEmail: options.confirmEmail ?? process.env.CORVANE_CONFIRM_EMAIL === '1',
    accessTokenSeconds: options.accessTokenSeconds ?? 3600,
    maxBodyBytes,
  });
  const rest = new RestService(pool, catalog, maxBodyBytes);
  const storage = new StorageService(pool, options.dataDir, options.maxUploadBytes ?? 1024 ** 3, maxBodyBytes);
  const realtime = new RealtimeService(pool, catalog, identity);
  await realtime.start({ host: cluster.socketDir, user: 'postgres', database: cluster.database });

  markReady();

  async function route(req: http.IncomingMessage, res: http.ServerResponse) {
    const u = new URL(req.url ?? '/', url);
    if (req.method === 'OPTIONS') {
      res.writeHead(204, CORS_HEADERS);
      return void res.end();
    }
    if (u.pathname === '/health' && req.method === 'GET') {
      try {
        await pool.query('select 1');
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
    try {
      if (service === 'rest') return await rest.handle(req, res, u, caller, rest_!);
      return await storage.handle(req, res, caller, rest_!);
    } catch (err) {
      if (isPgError(err)) throw new HttpError(pgErrorStatus(err.code!, caller), pgErrorBody(err));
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
    } else if (isPgError(err)) {
      status = err.code === '42501' ? 403 : 500;
      body = pgErrorBody(err);
    } else {
      console.error(`local backend: ${req.method} ${u.pathname} failed:`, (err as Error)?.message);
    }
    if (u.pathname.startsWith('/storage/') && !('statusCode' in body)) {
      body = { statusCode: String(status), error: String(body.code ?? 'error'), message: body.message };
    }
    const headers: Record<string, string> = {};
    if (status === 413) headers.connection = 'close';
    sendJson(res, status, body, headers);
    if (status === 413) res.on('finish', () => req.destroy());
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
      await cluster.stop();
    },
  };
}
