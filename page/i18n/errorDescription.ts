// What a failure means to the user: its kind, a plain sentence in the current language that says
// what happened and what to do, and the technical text (kept for support, shown small beside it).
//
// Failures reach the page in many shapes: the webview's own fetch errors ("Failed to fetch" in
// Chromium, "Load failed" in WebKit), the backend client's error objects (with an HTTP `status`,
// a PostgREST `code`, or the fetch error they wrap), the request timeout of the page's backend
// client, and the messages of the file readers. The kind is read from those shapes only, never
// from the wording of a server's message, which is free to change.
import { errorText } from './format';
import { t } from './i18n';

export type ErrorKind =
  | 'unreachable'
  | 'timeout'
  | 'signedOut'
  | 'credentials'
  | 'forbidden'
  | 'notFound'
  | 'rateLimited'
  | 'server'
  | 'storage'
  | 'unreadable'
  | 'other';

export interface ErrorDescription {
  kind: ErrorKind;
  /** The plain sentence, in the current language. */
  text: string;
  /** The error's own text, for support; empty when it adds nothing. */
  details: string;
}

/** The texts of the fetch failures of Chromium, WebKit, Firefox and Node, and their wrappers. */
const NETWORK_FAILURE =
  /failed to fetch|load failed|networkerror when attempting|fetch failed|network request failed|could not connect to the server|econnrefused|econnreset/i;

/** PostgREST codes whose HTTP status the client does not hand on with the error. */
const CODE_KINDS: Record<string, ErrorKind> = {
  PGRST301: 'signedOut',
  PGRST302: 'signedOut',
  PGRST303: 'signedOut',
  '42501': 'forbidden',
  PGRST116: 'notFound',
  invalid_credentials: 'credentials',
  over_request_rate_limit: 'rateLimited',
  over_email_send_rate_limit: 'rateLimited',
  session_not_found: 'signedOut',
  refresh_token_not_found: 'signedOut',
  bad_jwt: 'signedOut',
};

type Shape = {
  name?: unknown;
  message?: unknown;
  status?: unknown;
  statusCode?: unknown;
  code?: unknown;
  cause?: unknown;
  originalError?: unknown;
  __isStorageError?: unknown;
  kind?: unknown;
};

function shapeOf(error: unknown): Shape | null {
  return error !== null && typeof error === 'object' ? (error as Shape) : null;
}

/** The HTTP statuses a failure carries (storage gives its own as `statusCode`, as text). */
function httpStatuses(shape: Shape): number[] {
  return [shape.status, shape.statusCode]
    .map((value) => (typeof value === 'string' ? Number(value) : value))
    .filter((status): status is number => typeof status === 'number' && status >= 400);
}

function statusKind(status: number): ErrorKind | null {
  if (status === 401) return 'signedOut';
  if (status === 403) return 'forbidden';
  if (status === 404) return 'notFound';
  if (status === 408 || status === 504) return 'timeout';
  if (status === 429) return 'rateLimited';
  if (status >= 500) return 'server';
  return null;
}

/** What went wrong, as far as the failure's shape tells. */
export function errorKind(error: unknown, depth = 0): ErrorKind {
  if (typeof error === 'string') return NETWORK_FAILURE.test(error) ? 'unreachable' : 'other';
  const shape = shapeOf(error);
  if (!shape) return 'other';
  if (shape.kind === 'unreadable') return 'unreadable';
  if (shape.name === 'TimeoutError') return 'timeout';
  const statuses = httpStatuses(shape);
  const byStatus = statuses.map(statusKind).find((kind) => kind !== null);
  if (byStatus) return byStatus;
  if (typeof shape.code === 'string' && CODE_KINDS[shape.code]) return CODE_KINDS[shape.code]!;
  // A wrapper's own kind is in what it wraps (the storage client's unknown error, a cause).
  if (depth < 3) {
    for (const inner of [shape.originalError, shape.cause]) {
      if (inner === undefined || inner === null) continue;
      const kind = errorKind(inner, depth + 1);
      if (kind !== 'other') return kind;
    }
  }
  const message = typeof shape.message === 'string' ? shape.message : '';
  if (/^TimeoutError\b/.test(message)) return 'timeout';
  if (statuses.length === 0 && NETWORK_FAILURE.test(message)) return 'unreachable';
  if (shape.__isStorageError === true) return 'storage';
  return 'other';
}

/** The plain sentence of a kind, in the current language. */
export function errorKindText(kind: ErrorKind): string {
  return t(`common.errors.${kind}`);
}

/**
 * A place's own sentences for some kinds, in place of the general ones: a refused sign-up says
 * what a refusal there most likely means, a crash that it was not a request that failed.
 */
export type KindTexts = Partial<Record<ErrorKind, string>>;

export function describeError(error: unknown, ownTexts: KindTexts = {}): ErrorDescription {
  const kind = errorKind(error);
  const text = ownTexts[kind] ?? errorKindText(kind);
  const raw = error === null || error === undefined ? '' : errorText(error).trim();
  return { kind, text, details: raw === text ? '' : raw };
}

/** One line for places that hold plain text only: the sentence, then the details in brackets. */
export function errorLine(error: unknown): string {
  const { text, details } = describeError(error);
  return details ? `${text} (${details})` : text;
}

/**
 * A failure of reading a file's contents (a drawing, a model, an archive), so that it is told
 * apart from a failure of fetching the file.
 */
export class UnreadableFile extends Error {
  readonly kind = 'unreadable';
  constructor(message: string) {
    super(message);
    this.name = 'UnreadableFile';
  }
}
