// Password hashing with scrypt (memory-hard, built into Node). Stored form:
// scrypt$<N>$<r>$<p>$<salt b64>$<hash b64>.
import { randomBytes, scrypt as scryptCb, timingSafeEqual, type ScryptOptions } from 'node:crypto';

const N = 16384;
const R = 8;
const P = 1;

function scrypt(password: string, salt: Buffer, options: ScryptOptions): Promise<Buffer> {
  return new Promise((resolve, reject) =>
    scryptCb(password, salt, 32, options, (err, key) => (err ? reject(err) : resolve(key))),
  );
}

export async function hashPassword(password: string): Promise<string> {
  const salt = randomBytes(16);
  const hash = await scrypt(password, salt, { N, r: R, p: P });
  return ['scrypt', N, R, P, salt.toString('base64'), hash.toString('base64')].join('$');
}

interface StoredHash {
  options: ScryptOptions;
  salt: Buffer;
  hash: Buffer;
}

function parse(stored: string | null): StoredHash | null {
  const parts = (stored ?? '').split('$');
  if (parts.length !== 6 || parts[0] !== 'scrypt') return null;
  const [, n, r, p, salt, hash] = parts;
  return {
    options: { N: Number(n), r: Number(r), p: Number(p) },
    salt: Buffer.from(salt!, 'base64'),
    hash: Buffer.from(hash!, 'base64'),
  };
}

let dummy: Promise<StoredHash> | undefined;

/**
 * A hash of a password nobody knows, at the cost new hashes have. A password is checked
 * against it when there is no account (or the account has no password), so that the answer
 * takes as long as for an account and does not tell which e-mail addresses have one.
 */
export function dummyHash(): Promise<StoredHash> {
  dummy ??= hashPassword(randomBytes(32).toString('base64')).then((h) => parse(h)!);
  return dummy;
}

/** Whether `password` matches `stored`; always computes one hash, whatever `stored` holds. */
export async function verifyPassword(password: string, stored: string | null): Promise<boolean> {
  const usable = parse(stored);
  const target = usable ?? (await dummyHash());
  const actual = await scrypt(password, target.salt, target.options);
  const equal = actual.length === target.hash.length && timingSafeEqual(actual, target.hash);
  return usable !== null && equal;
}
