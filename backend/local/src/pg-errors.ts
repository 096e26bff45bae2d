// Turns a database error into the status and JSON body PostgREST would answer with, and
// tells errors of the database from errors of the connection to it: the latter mean the
// database is away (restarting, say) and answer 503 without saying where it lives.
import pg from 'pg';
import type { Caller } from './identity.ts';

interface PgError {
  code: string;
  message?: string;
  detail?: string;
  hint?: string;
}

/** An error that PostgreSQL itself reported (it carries a SQLSTATE). */
export function isPgError(err: unknown): err is PgError {
  return err instanceof pg.DatabaseError && typeof err.code === 'string';
}

const CONNECTION_CODES = new Set(['ECONNREFUSED', 'ECONNRESET', 'EPIPE', 'ENOTCONN', 'ETIMEDOUT']);
const CONNECTION_MESSAGES =
  /^(Connection terminated|Client has encountered a connection error|timeout exceeded when trying to connect|Client was closed|Cannot use a pool after calling end)/;

/** The database cannot be reached, is shutting down or is starting up. */
export function isUnavailable(err: unknown): boolean {
  if (isPgError(err)) {
    return err.code.startsWith('08') || ['57P01', '57P02', '57P03', '53300'].includes(err.code);
  }
  if (!(err instanceof Error)) return false;
  const e = err as NodeJS.ErrnoException;
  if (
    e.code &&
    (CONNECTION_CODES.has(e.code) || (e.code === 'ENOENT' && e.syscall === 'connect'))
  ) {
    return true;
  }
  return CONNECTION_MESSAGES.test(e.message);
}

export const UNAVAILABLE_MESSAGE = 'Database connection error. Retrying the connection.';

export function unavailableBody(): Record<string, unknown> {
  return { code: 'PGRST000', message: UNAVAILABLE_MESSAGE, details: null, hint: null };
}

export function pgErrorStatus(code: string, caller: Caller): number {
  if (code === '42501') return caller.role === 'anon' ? 401 : 403;
  if (code === '23505' || code === '23503') return 409;
  if (code === 'P0002') return 404;
  if (code === '42P01' || code === '42883') return 404;
  if (code.startsWith('08') || code.startsWith('53') || code.startsWith('57')) return 503;
  if (code === 'XX000' || code.startsWith('58')) return 500;
  if (code.startsWith('40')) return 409;
  return 400;
}

export function pgErrorBody(err: PgError): Record<string, unknown> {
  return {
    code: err.code,
    message: err.message ?? 'database error',
    details: err.detail ?? null,
    hint: err.hint ?? null,
  };
}
