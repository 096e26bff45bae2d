// Turns a database error into the status and JSON body PostgREST would answer with.
import type { Caller } from './identity.ts';

interface PgError {
  code?: string;
  message?: string;
  detail?: string;
  hint?: string;
}

export function isPgError(err: unknown): err is PgError {
  return typeof err === 'object' && err !== null && typeof (err as PgError).code === 'string';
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
    code: err.code ?? 'XX000',
    message: err.message ?? 'database error',
    details: err.detail ?? null,
    hint: err.hint ?? null,
  };
}
