// The backend's keys. The publishable key is public: by default it is the documented
// development key below, so that a default page build can talk to a local backend
// without configuration. The JWT secret is never built in: it comes from a setting or is
// generated once and kept, readable only by its owner, in the data folder; the
// service-role key is a token signed with it.
import { randomBytes } from 'node:crypto';
import { chmodSync, existsSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { SignJWT } from 'jose';

/** The local backend's development publishable key (46 characters, not a secret). */
export const DEVELOPMENT_PUBLISHABLE_KEY = 'sb_publishable_corvane_local_development_key_1';

export interface Keys {
  jwtSecret: string;
  publishableKey: string;
  serviceRoleKey: string;
}

export function loadJwtSecret(dataDir: string, given?: string): string {
  if (given) {
    if (given.length < 32) throw new Error('the JWT secret must have at least 32 characters');
    return given;
  }
  const file = path.join(dataDir, 'jwt-secret');
  if (existsSync(file)) return readFileSync(file, 'utf8').trim();
  const secret = randomBytes(48).toString('base64url');
  writeFileSync(file, secret, { mode: 0o600 });
  return secret;
}

export async function makeKeys(jwtSecret: string, publishableKey?: string): Promise<Keys> {
  const key = publishableKey ?? DEVELOPMENT_PUBLISHABLE_KEY;
  if (key.length < 20) throw new Error('the publishable key must have at least 20 characters');
  const serviceRoleKey = await new SignJWT({ role: 'service_role' })
    .setProtectedHeader({ alg: 'HS256', typ: 'JWT' })
    .setIssuer('corvane-local')
    .setIssuedAt()
    .setExpirationTime('10y')
    .sign(new TextEncoder().encode(jwtSecret));
  return { jwtSecret, publishableKey: key, serviceRoleKey };
}

/** Writes what scripts and tests need to reach this backend, readable only by its owner. */
export function writeSettingsFile(dataDir: string, url: string, keys: Keys): string {
  const file = path.join(dataDir, 'settings.json');
  const body = {
    url,
    anonKey: keys.publishableKey,
    publishableKey: keys.publishableKey,
    serviceRoleKey: keys.serviceRoleKey,
  };
  writeFileSync(file, JSON.stringify(body, null, 2) + '\n', { mode: 0o600 });
  chmodSync(file, 0o600);
  return file;
}
