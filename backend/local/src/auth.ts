// `/auth/v1`: e-mail and password accounts as auth-js speaks to them — sign-up (with the
// invitation check done by the schema's trigger), password and refresh-token grants,
// the current user, sign-out, and the service role's admin calls. Runs as
// `supabase_auth_admin` and writes accounts in the order the hosted auth service does:
// the row first, the admin-given app metadata in a later update of the same transaction.
// Sign-ins and sign-ups are throttled per client address, failed sign-ins per e-mail and
// client address and, more softly, per e-mail (sign-in-guard.ts); password hashing runs
// through a bounded queue that serves client addresses fairly (hash-queue.ts). Every
// password check computes one hash, account or not, so that its time tells nothing.
import { createHash, randomBytes } from 'node:crypto';
import type { IncomingMessage, ServerResponse } from 'node:http';
import type pg from 'pg';
import {
  HttpError,
  bearerToken,
  readJson,
  sendEmpty,
  sendJson,
  type BodyDeadline,
} from './http-util.ts';
import type { Caller, Identity } from './identity.ts';
import { HashQueue } from './hash-queue.ts';
import { dummyHash, hashPassword, verifyPassword } from './passwords.ts';
import { isPgError } from './pg-errors.ts';
import { TokenBuckets, tooManyRequests, type RateLimits } from './rate-limit.ts';
import { SignInGuard } from './sign-in-guard.ts';

export interface AuthOptions {
  /** New accounts must confirm their e-mail address before they can sign in. */
  confirmEmail: boolean;
  accessTokenSeconds: number;
  maxBodyBytes: number;
  bodyDeadline: BodyDeadline;
  rateLimits: RateLimits;
}

interface UserRow {
  id: string;
  aud: string;
  role: string;
  email: string | null;
  encrypted_password: string | null;
  email_confirmed_at: Date | null;
  confirmation_sent_at: Date | null;
  last_sign_in_at: Date | null;
  raw_app_meta_data: Record<string, unknown>;
  raw_user_meta_data: Record<string, unknown>;
  is_anonymous: boolean;
  created_at: Date;
  updated_at: Date;
}

function authError(status: number, code: string, message: string): HttpError {
  return new HttpError(status, { code, error_code: code, msg: message, message });
}

/** Refusals held back at once; beyond that they are sent without their pause. */
const MAX_PAUSED_REFUSALS = 1000;

const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const MIN_PASSWORD = 6;

function iso(d: Date | null): string | null {
  return d ? d.toISOString() : null;
}

export function userJson(u: UserRow) {
  return {
    id: u.id,
    aud: u.aud,
    role: u.role,
    email: u.email ?? '',
    email_confirmed_at: iso(u.email_confirmed_at),
    phone: '',
    confirmation_sent_at: iso(u.confirmation_sent_at),
    confirmed_at: iso(u.email_confirmed_at),
    last_sign_in_at: iso(u.last_sign_in_at),
    app_metadata: u.raw_app_meta_data,
    user_metadata: u.raw_user_meta_data,
    identities: [],
    created_at: u.created_at.toISOString(),
    updated_at: u.updated_at.toISOString(),
    is_anonymous: u.is_anonymous,
  };
}

function tokenHash(token: string): string {
  return createHash('sha256').update(token).digest('hex');
}

function isObject(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export class AuthService {
  private readonly signInsPerAddress: TokenBuckets;
  private readonly guard: SignInGuard;
  private readonly hashing: HashQueue;
  private pausedRefusals = 0;

  constructor(
    private readonly pool: pg.Pool,
    private readonly identity: Identity,
    private readonly options: AuthOptions,
  ) {
    const limits = options.rateLimits;
    this.signInsPerAddress = new TokenBuckets(limits.signInPerAddress);
    this.guard = new SignInGuard(limits);
    this.hashing = new HashQueue(
      limits.concurrentHashes,
      limits.hashQueue,
      (address) => !this.guard.failedLately(address),
    );
    void dummyHash(); // made now, so that the first check of an unknown e-mail is not slower
  }

  private hash(password: string, address: string): Promise<string> {
    return this.hashing.run(address, () => hashPassword(password));
  }

  private verify(password: string, stored: string | null, address: string): Promise<boolean> {
    return this.hashing.run(address, () => verifyPassword(password, stored));
  }

  async handle(req: IncomingMessage, res: ServerResponse, url: URL, caller: Caller, rest: string) {
    const address = req.socket.remoteAddress ?? '';
    try {
      await this.route(req, res, url, caller, rest, address);
    } catch (err) {
      if (err instanceof HttpError && err.status === 429) await this.pauseRefusal(address);
      throw err;
    }
  }

  /**
   * A refusal to an address that failed a sign-in lately is sent after a pause: a flood of
   * guesses that is refused anyway then goes at the pace of the pauses, not as fast as
   * refusals can be answered, and leaves the CPU to everyone else.
   */
  private async pauseRefusal(address: string): Promise<void> {
    if (!this.guard.failedLately(address) || this.pausedRefusals >= MAX_PAUSED_REFUSALS) return;
    this.pausedRefusals++;
    try {
      await new Promise((resolve) => setTimeout(resolve, this.options.rateLimits.refusalPauseMs));
    } finally {
      this.pausedRefusals--;
    }
  }

  private async route(
    req: IncomingMessage,
    res: ServerResponse,
    url: URL,
    caller: Caller,
    rest: string,
    address: string,
  ) {
    const method = req.method ?? 'GET';
    const throttled =
      (rest === 'signup' && method === 'POST') ||
      (rest === 'token' && method === 'POST' && url.searchParams.get('grant_type') === 'password');
    if (throttled && !this.signInsPerAddress.take(address)) throw tooManyRequests();
    const send = (status: number, body: unknown) =>
      sendJson(res, status, body, { 'x-supabase-api-version': '2024-01-01' });
    if (rest === 'health' || rest === 'settings') {
      return send(
        200,
        rest === 'health'
          ? { name: 'corvane-local-auth', description: 'local auth service' }
          : {
              external: { email: true },
              disable_signup: false,
              mailer_autoconfirm: !this.options.confirmEmail,
            },
      );
    }
    if (rest === 'signup' && method === 'POST')
      return send(200, await this.signUp(await this.body(req), address));
    if (rest === 'token' && method === 'POST') {
      const grant = url.searchParams.get('grant_type');
      const body = await this.body(req);
      if (grant === 'password') return send(200, await this.passwordGrant(body, address));
      if (grant === 'refresh_token') return send(200, await this.refreshGrant(body));
      throw authError(400, 'validation_failed', 'unsupported grant type');
    }
    if (rest === 'user' && method === 'GET')
      return send(200, userJson(await this.currentUser(req)));
    if (rest === 'user' && method === 'PUT') {
      const user = await this.currentUser(req);
      const body = await this.body(req);
      return send(200, userJson(await this.updateUser(user.id, body, false, address)));
    }
    if (rest === 'logout' && method === 'POST') {
      await this.signOut(req, url.searchParams.get('scope') ?? 'global');
      return sendEmpty(res, 204);
    }
    const admin = /^admin\/users(?:\/([0-9a-fA-F-]{36}))?$/.exec(rest);
    if (admin) {
      if (caller.role !== 'service_role') {
        throw authError(403, 'not_admin', 'User not allowed');
      }
      const id = admin[1];
      if (!id && method === 'GET') return this.listUsers(res, url);
      if (!id && method === 'POST')
        return send(200, userJson(await this.adminCreate(await this.body(req), address)));
      if (id && method === 'GET') return send(200, userJson(await this.userById(id)));
      if (id && method === 'PUT')
        return send(200, userJson(await this.updateUser(id, await this.body(req), true, address)));
      if (id && method === 'DELETE') {
        const user = await this.userById(id);
        await this.pool.query('delete from auth.users where id = $1', [id]);
        return send(200, userJson(user));
      }
    }
    throw authError(404, 'not_found', 'no such auth endpoint');
  }

  private async body(req: IncomingMessage): Promise<Record<string, unknown>> {
    const body = await readJson(req, this.options.maxBodyBytes, this.options.bodyDeadline);
    if (!isObject(body)) throw authError(400, 'validation_failed', 'a JSON object is required');
    return body;
  }

  private checkCredentials(email: unknown, password: unknown): { email: string; password: string } {
    if (typeof email !== 'string' || !EMAIL.test(email.trim())) {
      throw authError(400, 'validation_failed', 'Unable to validate email address: invalid format');
    }
    if (typeof password !== 'string' || password.length < MIN_PASSWORD) {
      throw new HttpError(422, {
        code: 'weak_password',
        error_code: 'weak_password',
        msg: `Password should be at least ${MIN_PASSWORD} characters.`,
        message: `Password should be at least ${MIN_PASSWORD} characters.`,
        weak_password: { reasons: ['length'] },
      });
    }
    return { email: email.trim().toLowerCase(), password };
  }

  /**
   * Creates the account as the hosted auth service does: the row with the provider in its
   * app metadata, then (admin calls only) the given app metadata in an update, in one
   * transaction. The schema's check runs at commit and may refuse it (invitation rules).
   */
  private async insertUser(
    values: {
      email: string;
      password: string;
      confirmed: boolean;
      appMeta: Record<string, unknown>;
      userMeta: Record<string, unknown>;
    },
    address: string,
  ): Promise<UserRow> {
    // Hashed first, whether or not the e-mail is taken: a refusal takes as long either way.
    const hash = await this.hash(values.password, address);
    const client = await this.pool.connect();
    let broken: unknown;
    try {
      await client.query('begin');
      const inserted = await client.query<UserRow>(
        `insert into auth.users (email, encrypted_password, email_confirmed_at, confirmation_sent_at,
                                 raw_app_meta_data, raw_user_meta_data)
         values ($1, $2, case when $3 then now() end, case when not $3 then now() end, $4, $5)
         returning *`,
        [
          values.email,
          hash,
          values.confirmed,
          { provider: 'email', providers: ['email'] },
          values.userMeta,
        ],
      );
      let user = inserted.rows[0]!;
      if (Object.keys(values.appMeta).length > 0) {
        const updated = await client.query<UserRow>(
          `update auth.users set raw_app_meta_data = raw_app_meta_data || $2::jsonb, updated_at = now()
            where id = $1 returning *`,
          [user.id, values.appMeta],
        );
        user = updated.rows[0]!;
      }
      await client.query('commit');
      return user;
    } catch (err) {
      await client.query('rollback').catch((e: unknown) => (broken = e));
      if (isPgError(err) && err.code === '23505') {
        throw authError(422, 'user_already_exists', 'User already registered');
      }
      if (isPgError(err) && (err.code === 'P0001' || err.code.startsWith('23'))) {
        throw authError(400, 'signup_refused', err.message ?? 'sign-up refused');
      }
      throw err;
    } finally {
      client.release(broken instanceof Error ? broken : undefined);
    }
  }

  private async signUp(body: Record<string, unknown>, address: string) {
    const { email, password } = this.checkCredentials(body.email, body.password);
    const userMeta = isObject(body.data) ? body.data : {};
    const user = await this.insertUser(
      { email, password, confirmed: !this.options.confirmEmail, appMeta: {}, userMeta },
      address,
    );
    if (this.options.confirmEmail) return userJson(user);
    return this.issueSession(user);
  }

  private async passwordGrant(body: Record<string, unknown>, address: string) {
    const email = typeof body.email === 'string' ? body.email.trim().toLowerCase() : '';
    const password = typeof body.password === 'string' ? body.password : '';
    // Before anything is awaited: concurrent attempts each find the failures reserved so far.
    const attempt = this.guard.reserve(email, address);
    let user: UserRow | undefined;
    let right: boolean;
    try {
      const { rows } = await this.pool.query<UserRow>('select * from auth.users where email = $1', [
        email,
      ]);
      user = rows[0];
      right = await this.verify(password, user?.encrypted_password ?? null, address);
    } catch (err) {
      attempt.settle(false); // not the caller's wrong guess: the database or a full queue
      throw err;
    }
    attempt.settle(!right || !user);
    if (!right || !user) throw authError(400, 'invalid_credentials', 'Invalid login credentials');
    if (!user.email_confirmed_at)
      throw authError(400, 'email_not_confirmed', 'Email not confirmed');
    return this.issueSession(user);
  }

  private async issueSession(user: UserRow, sessionId?: string) {
    const client = await this.pool.connect();
    try {
      await client.query('begin');
      let session = sessionId;
      if (!session) {
        const s = await client.query<{ id: string }>(
          'insert into auth.sessions (user_id) values ($1) returning id',
          [user.id],
        );
        session = s.rows[0]!.id;
      }
      const refreshToken = randomBytes(32).toString('base64url');
      await client.query(
        'insert into auth.refresh_tokens (token_hash, session_id) values ($1, $2)',
        [tokenHash(refreshToken), session],
      );
      const u = await client.query<UserRow>(
        'update auth.users set last_sign_in_at = now() where id = $1 returning *',
        [user.id],
      );
      await client.query('commit');
      const fresh = u.rows[0]!;
      const now = Math.floor(Date.now() / 1000);
      const expiresIn = this.options.accessTokenSeconds;
      const accessToken = await this.identity.sign(
        {
          aud: 'authenticated',
          sub: fresh.id,
          email: fresh.email,
          phone: '',
          app_metadata: fresh.raw_app_meta_data,
          user_metadata: fresh.raw_user_meta_data,
          role: 'authenticated',
          aal: 'aal1',
          amr: [{ method: 'password', timestamp: now }],
          session_id: session,
          is_anonymous: false,
        },
        expiresIn,
      );
      return {
        access_token: accessToken,
        token_type: 'bearer',
        expires_in: expiresIn,
        expires_at: now + expiresIn,
        refresh_token: refreshToken,
        user: userJson(fresh),
      };
    } catch (err) {
      await client.query('rollback').catch(() => {});
      throw err;
    } finally {
      client.release();
    }
  }

  /** Each refresh token works once; using it issues the next one in the same session. */
  private async refreshGrant(body: Record<string, unknown>) {
    const token = typeof body.refresh_token === 'string' ? body.refresh_token : '';
    const { rows } = await this.pool.query<{ session_id: string; user_id: string }>(
      `update auth.refresh_tokens r set revoked = true
         from auth.sessions s
        where r.token_hash = $1 and not r.revoked and s.id = r.session_id
        returning r.session_id, s.user_id`,
      [tokenHash(token)],
    );
    const found = rows[0];
    if (!found)
      throw authError(
        400,
        'refresh_token_not_found',
        'Invalid Refresh Token: Refresh Token Not Found',
      );
    return this.issueSession(await this.userById(found.user_id), found.session_id);
  }

  private async userById(id: string): Promise<UserRow> {
    const { rows } = await this.pool.query<UserRow>('select * from auth.users where id = $1', [id]);
    if (!rows[0]) throw authError(404, 'user_not_found', 'User not found');
    return rows[0];
  }

  /** The signed-in user of a request; its session must still exist. */
  private async currentUser(req: IncomingMessage): Promise<UserRow> {
    const token = bearerToken(req);
    const caller = token ? await this.identity.fromToken(token) : null;
    if (!caller || caller.role !== 'authenticated' || !caller.userId) {
      throw authError(401, 'no_authorization', 'This endpoint requires a valid Bearer token');
    }
    const { rows } = await this.pool.query<UserRow>(
      `select u.* from auth.users u join auth.sessions s on s.user_id = u.id
        where u.id = $1 and s.id = $2`,
      [caller.userId, caller.sessionId],
    );
    if (!rows[0])
      throw authError(
        403,
        'session_not_found',
        'Session from session_id claim in JWT does not exist',
      );
    return rows[0];
  }

  private async updateUser(
    id: string,
    body: Record<string, unknown>,
    admin: boolean,
    address: string,
  ): Promise<UserRow> {
    const user = await this.userById(id);
    let email = user.email;
    if (body.email !== undefined)
      email = this.checkCredentials(body.email, 'x'.repeat(MIN_PASSWORD)).email;
    let hash = user.encrypted_password;
    if (body.password !== undefined) {
      const { password } = this.checkCredentials(email ?? 'a@b.c', body.password);
      hash = await this.hash(password, address);
    }
    const userMetaPatch = isObject(admin ? body.user_metadata : body.data)
      ? ((admin ? body.user_metadata : body.data) as Record<string, unknown>)
      : {};
    const appMetaPatch = admin && isObject(body.app_metadata) ? body.app_metadata : {};
    const confirm = admin && body.email_confirm === true;
    try {
      const { rows } = await this.pool.query<UserRow>(
        `update auth.users
            set email = $2, encrypted_password = $3,
                raw_user_meta_data = raw_user_meta_data || $4::jsonb,
                raw_app_meta_data = raw_app_meta_data || $5::jsonb,
                email_confirmed_at = case when $6 then coalesce(email_confirmed_at, now()) else email_confirmed_at end,
                updated_at = now()
          where id = $1 returning *`,
        [id, email, hash, userMetaPatch, appMetaPatch, confirm],
      );
      return rows[0]!;
    } catch (err) {
      if (isPgError(err) && err.code === '23505')
        throw authError(422, 'email_exists', 'Email address already registered');
      throw err;
    }
  }

  private async signOut(req: IncomingMessage, scope: string) {
    const token = bearerToken(req);
    const caller = token ? await this.identity.fromToken(token) : null;
    if (!caller || !caller.userId) {
      throw authError(401, 'no_authorization', 'This endpoint requires a valid Bearer token');
    }
    if (scope === 'local') {
      await this.pool.query('delete from auth.sessions where id = $1', [caller.sessionId]);
    } else if (scope === 'others') {
      await this.pool.query('delete from auth.sessions where user_id = $1 and id <> $2', [
        caller.userId,
        caller.sessionId,
      ]);
    } else {
      await this.pool.query('delete from auth.sessions where user_id = $1', [caller.userId]);
    }
  }

  private async adminCreate(body: Record<string, unknown>, address: string): Promise<UserRow> {
    const { email, password } = this.checkCredentials(
      body.email,
      body.password ?? randomBytes(24).toString('base64url'),
    );
    return this.insertUser(
      {
        email,
        password,
        confirmed: body.email_confirm === true,
        appMeta: isObject(body.app_metadata) ? body.app_metadata : {},
        userMeta: isObject(body.user_metadata) ? body.user_metadata : {},
      },
      address,
    );
  }

  private async listUsers(res: ServerResponse, url: URL) {
    const page = Math.max(1, Number(url.searchParams.get('page')) || 1);
    const perPage = Math.min(1000, Math.max(1, Number(url.searchParams.get('per_page')) || 50));
    const { rows } = await this.pool.query<UserRow & { total: string }>(
      `select *, count(*) over () as total from auth.users order by created_at, id limit $1 offset $2`,
      [perPage, (page - 1) * perPage],
    );
    const total = rows[0] ? Number(rows[0].total) : 0;
    sendJson(
      res,
      200,
      { users: rows.map(userJson), aud: 'authenticated' },
      {
        'x-total-count': String(total),
        'x-supabase-api-version': '2024-01-01',
      },
    );
  }
}
