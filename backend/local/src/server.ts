// The local backend: an HTTP server on 127.0.0.1:54421 in front of its own PostgreSQL.
import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { startCluster, type Cluster } from './postgres.ts';

export interface BackendOptions {
  dataDir: string;
  port?: number;
  host?: string;
}

export interface Backend {
  url: string;
  dataDir: string;
  cluster: Cluster;
  stop(): Promise<void>;
}

export async function startBackend(options: BackendOptions): Promise<Backend> {
  const cluster = await startCluster(options.dataDir);
  const server = http.createServer(async (req, res) => {
    if (req.method === 'GET' && req.url === '/health') {
      try {
        await cluster.pool.query('select 1');
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ status: 'ok' }));
      } catch {
        res.writeHead(503, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ status: 'database unavailable' }));
      }
      return;
    }
    res.writeHead(404, { 'content-type': 'application/json' });
    res.end(JSON.stringify({ message: 'not found' }));
  });
  const host = options.host ?? '127.0.0.1';
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(options.port ?? 54421, host, () => resolve());
  });
  const { port } = server.address() as AddressInfo;
  return {
    url: `http://${host}:${port}`,
    dataDir: options.dataDir,
    cluster,
    async stop() {
      await new Promise<void>((resolve) => server.close(() => resolve()));
      server.closeAllConnections();
      await cluster.stop();
    },
  };
}
