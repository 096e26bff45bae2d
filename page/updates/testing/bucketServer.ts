// A real HTTP server on 127.0.0.1 standing in for the backend's public bucket, so the update
// code's requests, headers and streamed bodies are the real thing. Node's http module is
// loaded by name: the page is type-checked without Node's types.

export interface BucketObject {
  status?: number;
  body?: Uint8Array | string;
  /** Send the body in chunks without a content-length header. */
  chunked?: boolean;
  /** Announce this length instead of the body's, then close the connection. */
  announce?: number;
  /** Send the body gzip-compressed, announcing the compressed length. */
  gzip?: boolean;
}

export interface BucketServer {
  base: string;
  objects: Map<string, BucketObject>;
  requests: { method: string; path: string }[];
  close(): Promise<void>;
}

interface NodeResponse {
  writeHead(status: number, headers: Record<string, string>): void;
  write(chunk: Uint8Array): void;
  end(chunk?: Uint8Array): void;
  destroy(): void;
}
interface NodeServer {
  listen(port: number, host: string, done: () => void): void;
  address(): { port: number };
  close(done: () => void): void;
  closeAllConnections(): void;
}
interface NodeHttp {
  createServer(
    handler: (req: { method: string; url: string }, res: NodeResponse) => void,
  ): NodeServer;
}

export const BUCKET_PATH = '/storage/v1/object/public/app-updates';

export async function startBucketServer(): Promise<BucketServer> {
  const http = (await import(/* @vite-ignore */ 'node:http')) as unknown as NodeHttp;
  const zlib = (await import(/* @vite-ignore */ 'node:zlib')) as unknown as {
    gzipSync(bytes: Uint8Array): Uint8Array;
  };
  const objects = new Map<string, BucketObject>();
  const requests: { method: string; path: string }[] = [];
  const server = http.createServer((req, res) => {
    const path = decodeURIComponent(req.url.replace(BUCKET_PATH + '/', ''));
    requests.push({ method: req.method, path });
    const object = objects.get(path);
    if (!object) {
      res.writeHead(400, { 'content-type': 'application/json' });
      res.end(new TextEncoder().encode('{"statusCode":"404","error":"not_found"}'));
      return;
    }
    const body =
      typeof object.body === 'string' ? new TextEncoder().encode(object.body) : object.body;
    const bytes = body ?? new Uint8Array(0);
    const status = object.status ?? 200;
    if (object.chunked) {
      res.writeHead(status, { 'content-type': 'application/octet-stream' });
      if (req.method !== 'HEAD') {
        const half = Math.floor(bytes.length / 2);
        res.write(bytes.subarray(0, half));
        res.write(bytes.subarray(half));
      }
      res.end();
      return;
    }
    if (object.gzip) {
      const packed = zlib.gzipSync(bytes);
      res.writeHead(status, {
        'content-encoding': 'gzip',
        'content-length': String(packed.length),
      });
      return req.method === 'HEAD' ? res.end() : res.end(packed);
    }
    res.writeHead(status, { 'content-length': String(object.announce ?? bytes.length) });
    if (req.method === 'HEAD') return res.end();
    if (object.announce !== undefined) {
      res.write(bytes);
      setTimeout(() => res.destroy(), 20);
      return;
    }
    res.end(bytes);
  });
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    objects,
    requests,
    close: () =>
      new Promise<void>((done) => {
        server.closeAllConnections();
        server.close(() => done());
      }),
  };
}
