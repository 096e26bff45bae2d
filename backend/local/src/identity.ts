// Who is calling: every request names one of our API keys (as the hosted gateway demands);
// the bearer token (or the key itself) gives the database role and the claims that
// row-level security reads. Tokens must be signed by us and carry an expiry.
import { jwtVerify, SignJWT, type JWTPayload } from 'jose';
import type { Keys } from './settings.ts';
import { HttpError } from './http-util.ts';

export type DbRole = 'anon' | 'authenticated' | 'service_role';

export interface Caller {
  role: DbRole;
  claims: Record<string, unknown>;
  userId: string | null;
  sessionId: string | null;
}

const ROLES: ReadonlySet<string> = new Set(['anon', 'authenticated', 'service_role']);

export class Identity {
  private readonly secret: Uint8Array;

  constructor(
    readonly keys: Keys,
    readonly issuer: string,
  ) {
    this.secret = new TextEncoder().encode(keys.jwtSecret);
  }

  isApiKey(key: string | undefined): boolean {
    return key === this.keys.publishableKey || key === this.keys.serviceRoleKey;
  }

  anon(): Caller {
    return { role: 'anon', claims: { role: 'anon' }, userId: null, sessionId: null };
  }

  /** Resolves a token (an API key or an access token); null when it is not valid. */
  async fromToken(token: string): Promise<Caller | null> {
    if (token === this.keys.publishableKey) return this.anon();
    let payload: JWTPayload;
    try {
      ({ payload } = await jwtVerify(token, this.secret, {
        algorithms: ['HS256'],
        requiredClaims: ['exp'],
      }));
    } catch {
      return null;
    }
    const role = typeof payload.role === 'string' ? payload.role : '';
    if (!ROLES.has(role)) return null;
    return {
      role: role as DbRole,
      claims: payload as Record<string, unknown>,
      userId: typeof payload.sub === 'string' ? payload.sub : null,
      sessionId: typeof payload.session_id === 'string' ? payload.session_id : null,
    };
  }

  /** The caller of an HTTP request: `apikey` must be ours, `Authorization` decides. */
  async fromRequest(apikey: string | undefined, bearer: string | undefined): Promise<Caller> {
    if (!apikey) {
      throw new HttpError(401, { message: 'No API key found in request', code: 'no_api_key' });
    }
    if (!this.isApiKey(apikey)) {
      throw new HttpError(401, { message: 'Invalid API key', code: 'invalid_api_key' });
    }
    const caller = await this.fromToken(bearer ?? apikey);
    if (!caller) {
      throw new HttpError(401, {
        code: 'PGRST301',
        message: 'JWT expired or invalid',
        details: null,
        hint: null,
      });
    }
    return caller;
  }

  async sign(claims: Record<string, unknown>, expiresInSeconds: number): Promise<string> {
    const now = Math.floor(Date.now() / 1000);
    return new SignJWT(claims)
      .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
      .setIssuer(this.issuer)
      .setIssuedAt(now)
      .setExpirationTime(now + expiresInSeconds)
      .sign(this.secret);
  }
}
