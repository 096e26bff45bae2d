// `/storage/v1`: objects in buckets. Metadata rows live in `storage.objects`, written as
// the caller so the schema's policies decide; bytes live on disk under the data folder,
// one file per object id (object names never become file-system paths). Uploads stream
// to a temporary file first and never sit whole in memory; an upload that trickles in
// slower than a minimum rate is cut off. Runs as `supabase_storage_admin`, switching to
// the caller's role for the object rows.
import { randomUUID } from 'node:crypto';
import { createReadStream, createWriteStream, mkdirSync } from 'node:fs';
import { copyFile, rename, rm, stat } from 'node:fs/promises';
import type { IncomingMessage, ServerResponse } from 'node:http';
import path from 'node:path';
import { Transform, type Readable } from 'node:stream';
import { pipeline } from 'node:stream/promises';
import busboy from 'busboy';
import type pg from 'pg';
import { asCaller } from './database.ts';
import {
  CORS_HEADERS,
  HttpError,
  decodePathPart,
  headerValue,
  readJson,
  sendJson,
  type BodyDeadline,
} from './http-util.ts';
import type { Caller } from './identity.ts';
import { isPgError } from './pg-errors.ts';

function storageError(status: number, error: string, message: string): HttpError {
  return new HttpError(status, { statusCode: String(status), error, message });
}

const notFound = () => storageError(404, 'not_found', 'Object not found');

/** Object names: relative, '/'-separated, no empty, '.' or '..' parts, no control chars. */
export function checkObjectName(name: string): string {
  const parts = name.split('/');
  const bad =
    name.length === 0 ||
    name.length > 1024 ||
    // Control characters and backslashes never name an object.
    // eslint-disable-next-line no-control-regex
    /[\u0000-\u001f\u007f\\]/.test(name) ||
    parts.some((p) => p === '' || p === '.' || p === '..');
  if (bad) throw storageError(400, 'InvalidKey', `Invalid key: ${name}`);
  return name;
}

interface ObjectRow {
  id: string;
  bucket_id: string;
  name: string;
  metadata: Record<string, unknown> | null;
  updated_at: Date;
}

/** Uploads slower than `minBytesPerSecond` on average once `graceMs` have passed are cut off. */
export interface UploadPace {
  minBytesPerSecond: number;
  graceMs: number;
}

interface Upload {
  tempFile: string;
  size: number;
  mimeType: string;
  cacheControl: string;
}

export class StorageService {
  private readonly objectsDir: string;
  private readonly tempDir: string;

  constructor(
    private readonly pool: pg.Pool,
    dataDir: string,
    private readonly maxUploadBytes: number,
    private readonly maxJsonBytes: number,
    private readonly bodyDeadline: BodyDeadline,
    private readonly pace: UploadPace,
  ) {
    this.objectsDir = path.join(dataDir, 'storage', 'objects');
    this.tempDir = path.join(dataDir, 'storage', 'tmp');
    mkdirSync(this.objectsDir, { recursive: true, mode: 0o700 });
    mkdirSync(this.tempDir, { recursive: true, mode: 0o700 });
  }

  private file(id: string): string {
    return path.join(this.objectsDir, id);
  }

  async handle(req: IncomingMessage, res: ServerResponse, caller: Caller | null, rest: string) {
    const method = req.method ?? 'GET';
    const segments = rest.split('/').map(decodePathPart);
    if (segments[0] !== 'object') throw storageError(404, 'not_found', 'no such storage endpoint');
    const [, first, ...more] = segments;
    if (first === 'public' && (method === 'GET' || method === 'HEAD')) {
      const [bucket, ...name] = more;
      return this.publicRead(res, bucket ?? '', checkObjectName(name.join('/')), method === 'HEAD');
    }
    if (!caller) throw storageError(401, 'Unauthorized', 'a valid API key is required');
    if (first === 'copy' && method === 'POST') return this.copy(req, res, caller);
    if (first === 'authenticated' && (method === 'GET' || method === 'HEAD')) {
      const [bucket, ...name] = more;
      return this.download(
        res,
        caller,
        bucket ?? '',
        checkObjectName(name.join('/')),
        method === 'HEAD',
      );
    }
    const bucket = first ?? '';
    if (more.length === 0 && method === 'DELETE') return this.remove(req, res, caller, bucket);
    const name = checkObjectName(more.join('/'));
    if (method === 'POST' || method === 'PUT') {
      const upsert = method === 'PUT' || headerValue(req, 'x-upsert') === 'true';
      return this.upload(req, res, caller, bucket, name, upsert);
    }
    if (method === 'GET' || method === 'HEAD')
      return this.download(res, caller, bucket, name, method === 'HEAD');
    throw storageError(405, 'method_not_allowed', `${method} is not supported here`);
  }

  private async bucket(
    id: string,
  ): Promise<{ id: string; public: boolean; file_size_limit: string | null }> {
    const { rows } = await this.pool.query<{
      id: string;
      public: boolean;
      file_size_limit: string | null;
    }>('select id, public, file_size_limit from storage.buckets where id = $1', [id]);
    if (!rows[0]) throw storageError(404, 'Bucket not found', 'Bucket not found');
    return rows[0];
  }

  /** Streams the request's file (raw body or the first multipart file) to a temp file. */
  private async receive(req: IncomingMessage, limit: number): Promise<Upload> {
    const tempFile = path.join(this.tempDir, randomUUID());
    const declared = Number(req.headers['content-length'] ?? 0);
    if (declared > limit + 64 * 1024)
      throw storageError(413, 'Payload too large', 'The object exceeded the maximum allowed size');
    const pace = this.pace;
    const counter = (): Transform => {
      let size = 0;
      const started = Date.now();
      const meter: Transform = new Transform({
        transform(chunk: Buffer, _enc, done) {
          size += chunk.length;
          if (size > limit)
            done(
              storageError(
                413,
                'Payload too large',
                'The object exceeded the maximum allowed size',
              ),
            );
          else done(null, chunk);
        },
        flush(done) {
          clearInterval(watch);
          (this as Transform & { size?: number }).size = size;
          done();
        },
        destroy(err, done) {
          clearInterval(watch);
          done(err);
        },
      });
      const watch = setInterval(
        () => {
          const elapsed = Date.now() - started;
          if (elapsed >= pace.graceMs && size < (pace.minBytesPerSecond * elapsed) / 1000) {
            meter.destroy(storageError(408, 'Request Timeout', 'The upload arrived too slowly'));
          }
        },
        Math.min(1000, Math.max(50, pace.graceMs / 4)),
      );
      watch.unref();
      return meter;
    };
    const contentType = headerValue(req, 'content-type') ?? 'application/octet-stream';
    try {
      if (contentType.startsWith('multipart/form-data')) {
        return await new Promise<Upload>((resolve, reject) => {
          const parser = busboy({
            headers: req.headers,
            limits: { files: 1, fields: 10, fieldSize: 64 * 1024 },
          });
          let cacheControl = '3600';
          let written: Promise<Upload> | null = null;
          parser.on('field', (name, value) => {
            if (name === 'cacheControl') cacheControl = value;
          });
          parser.on('file', (_name, stream: Readable, info) => {
            const count = counter();
            written = pipeline(stream, count, createWriteStream(tempFile, { mode: 0o600 })).then(
              () => ({
                tempFile,
                size: (count as Transform & { size?: number }).size ?? 0,
                mimeType: info.mimeType || 'application/octet-stream',
                cacheControl,
              }),
            );
            written.catch(reject);
          });
          parser.on('error', reject);
          parser.on('close', () => {
            if (!written) reject(storageError(400, 'InvalidRequest', 'no file in the upload'));
            else written.then((u) => resolve({ ...u, cacheControl }), reject);
          });
          req.pipe(parser);
        });
      }
      const count = counter();
      await pipeline(req, count, createWriteStream(tempFile, { mode: 0o600 }));
      const cache = (headerValue(req, 'cache-control') ?? '').replace(/^max-age=/, '') || '3600';
      return {
        tempFile,
        size: (count as Transform & { size?: number }).size ?? 0,
        mimeType: contentType,
        cacheControl: cache,
      };
    } catch (err) {
      await rm(tempFile, { force: true });
      throw err;
    }
  }

  private metadata(upload: Upload, size = upload.size): Record<string, unknown> {
    return {
      eTag: `"${randomUUID()}"`,
      size,
      mimetype: upload.mimeType,
      cacheControl: `max-age=${upload.cacheControl}`,
      lastModified: new Date().toISOString(),
      contentLength: size,
      httpStatusCode: 200,
    };
  }

  private async upload(
    req: IncomingMessage,
    res: ServerResponse,
    caller: Caller,
    bucketId: string,
    name: string,
    upsert: boolean,
  ) {
    const bucket = await this.bucket(bucketId);
    const limit = Math.min(this.maxUploadBytes, Number(bucket.file_size_limit ?? Infinity));
    const upload = await this.receive(req, limit);
    try {
      const row = await asCaller(this.pool, caller, async (client) => {
        const sql =
          `insert into storage.objects (bucket_id, name, owner, owner_id, metadata)
           values ($1, $2, $3, $4, $5)` +
          (upsert
            ? ` on conflict (bucket_id, name) do update
                 set metadata = excluded.metadata, owner = excluded.owner,
                     owner_id = excluded.owner_id, updated_at = now()`
            : '') +
          ' returning id';
        const r = await client.query<{ id: string }>(sql, [
          bucketId,
          name,
          caller.userId,
          caller.userId,
          this.metadata(upload),
        ]);
        const id = r.rows[0]!.id;
        // The bytes take their place before the row commits; a failed commit removes them.
        await rename(upload.tempFile, this.file(id));
        return { id };
      });
      sendJson(res, 200, { Id: row.id, Key: `${bucketId}/${name}` });
    } catch (err) {
      await rm(upload.tempFile, { force: true });
      throw this.translate(err);
    }
  }

  private translate(err: unknown): unknown {
    if (!isPgError(err)) return err;
    if (err.code === '23505') return storageError(409, 'Duplicate', 'The resource already exists');
    if (err.code === '42501')
      return storageError(
        403,
        'Unauthorized',
        err.message ?? 'new row violates row-level security policy',
      );
    return storageError(400, 'InvalidRequest', err.message ?? 'storage request failed');
  }

  private async stream(res: ServerResponse, row: ObjectRow, head: boolean) {
    const file = this.file(row.id);
    const info = await stat(file).catch(() => null);
    if (!info) throw notFound();
    const meta = row.metadata ?? {};
    res.writeHead(200, {
      ...CORS_HEADERS,
      'content-type': String(meta.mimetype ?? 'application/octet-stream'),
      'content-length': String(info.size),
      'cache-control': String(meta.cacheControl ?? 'no-cache'),
      etag: String(meta.eTag ?? `"${row.id}"`),
      'last-modified': row.updated_at.toUTCString(),
    });
    if (head) return void res.end();
    await pipeline(createReadStream(file), res);
  }

  private async download(
    res: ServerResponse,
    caller: Caller,
    bucket: string,
    name: string,
    head: boolean,
  ) {
    const row = await asCaller(this.pool, caller, async (client) => {
      const r = await client.query<ObjectRow>(
        'select id, bucket_id, name, metadata, updated_at from storage.objects where bucket_id = $1 and name = $2',
        [bucket, name],
      );
      return r.rows[0];
    }).catch((err: unknown) => {
      throw this.translate(err);
    });
    if (!row) throw notFound();
    return this.stream(res, row, head);
  }

  private async publicRead(res: ServerResponse, bucketId: string, name: string, head: boolean) {
    const bucket = await this.bucket(bucketId).catch(() => null);
    if (!bucket?.public) throw notFound();
    const { rows } = await this.pool.query<ObjectRow>(
      'select id, bucket_id, name, metadata, updated_at from storage.objects where bucket_id = $1 and name = $2',
      [bucketId, name],
    );
    if (!rows[0]) throw notFound();
    return this.stream(res, rows[0], head);
  }

  private async copy(req: IncomingMessage, res: ServerResponse, caller: Caller) {
    const body = (await readJson(req, this.maxJsonBytes, this.bodyDeadline)) as
      Record<string, unknown> | undefined;
    const bucketId = String(body?.bucketId ?? '');
    const destBucket = String(body?.destinationBucket ?? bucketId);
    const source = checkObjectName(String(body?.sourceKey ?? ''));
    const dest = checkObjectName(String(body?.destinationKey ?? ''));
    const result = await asCaller(this.pool, caller, async (client) => {
      const src = await client.query<ObjectRow>(
        'select id, bucket_id, name, metadata, updated_at from storage.objects where bucket_id = $1 and name = $2',
        [bucketId, source],
      );
      if (!src.rows[0]) throw notFound();
      const r = await client.query<{ id: string }>(
        `insert into storage.objects (bucket_id, name, owner, owner_id, metadata)
         values ($1, $2, $3, $4, $5) returning id`,
        [destBucket, dest, caller.userId, caller.userId, src.rows[0].metadata],
      );
      const id = r.rows[0]!.id;
      await copyFile(this.file(src.rows[0].id), this.file(id));
      return { id };
    }).catch((err: unknown) => {
      throw this.translate(err);
    });
    sendJson(res, 200, { Id: result.id, Key: `${destBucket}/${dest}` });
  }

  private async remove(req: IncomingMessage, res: ServerResponse, caller: Caller, bucket: string) {
    const body = (await readJson(req, this.maxJsonBytes, this.bodyDeadline)) as
      Record<string, unknown> | undefined;
    const prefixes = Array.isArray(body?.prefixes) ? body.prefixes.map(String) : [];
    const rows = await asCaller(this.pool, caller, async (client) => {
      const r = await client.query<ObjectRow & { created_at: Date }>(
        `delete from storage.objects where bucket_id = $1 and name = any($2)
         returning id, bucket_id, name, metadata, updated_at, created_at`,
        [bucket, prefixes],
      );
      return r.rows;
    }).catch((err: unknown) => {
      throw this.translate(err);
    });
    await Promise.all(rows.map((r) => rm(this.file(r.id), { force: true })));
    sendJson(
      res,
      200,
      rows.map((r) => ({
        id: r.id,
        bucket_id: r.bucket_id,
        name: r.name,
        metadata: r.metadata,
        created_at: r.created_at.toISOString(),
        updated_at: r.updated_at.toISOString(),
      })),
    );
  }
}
