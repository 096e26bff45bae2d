import { AuthApiError, AuthRetryableFetchError } from '@supabase/auth-js';
import { PostgrestError } from '@supabase/postgrest-js';
import { StorageApiError, StorageUnknownError } from '@supabase/storage-js';
import { beforeAll, describe, expect, it } from 'vitest';
import { describeError, errorKind, errorLine, UnreadableFile } from './errorDescription';
import { changeLanguage, initLocalisation } from './i18n';

beforeAll(() => {
  initLocalisation();
});

const postgrest = (fields: Partial<{ message: string; code: string; details: string }>) =>
  new PostgrestError({ message: '', details: '', hint: '', code: '', ...fields });

describe('errorKind', () => {
  it.each([
    ['Chromium fetch failure', new TypeError('Failed to fetch'), 'unreachable'],
    ['WebKit fetch failure (the shell)', new TypeError('Load failed'), 'unreachable'],
    [
      'a fetch failure as the REST client reports it',
      postgrest({ message: 'TypeError: Failed to fetch' }),
      'unreachable',
    ],
    [
      'an auth request that could not be sent',
      new AuthRetryableFetchError('Load failed', 0),
      'unreachable',
    ],
    [
      'a storage request that could not be sent',
      new StorageUnknownError('Failed to fetch', new TypeError('Failed to fetch')),
      'unreachable',
    ],
    ['the transport timeout', Object.assign(new Error('x'), { name: 'TimeoutError' }), 'timeout'],
    [
      'the timeout as the REST client reports it',
      postgrest({ message: 'TimeoutError: the server did not answer within 8 s' }),
      'timeout',
    ],
    ['a gateway timeout', new AuthRetryableFetchError('Gateway Timeout', 504), 'timeout'],
    ['an expired token', postgrest({ message: 'JWT expired', code: 'PGRST301' }), 'signedOut'],
    ['an auth 401', new AuthApiError('invalid JWT', 401, 'bad_jwt'), 'signedOut'],
    [
      'wrong credentials',
      new AuthApiError('Invalid login credentials', 400, 'invalid_credentials'),
      'credentials',
    ],
    [
      'row-level security',
      postgrest({ message: 'permission denied for table jobs', code: '42501' }),
      'forbidden',
    ],
    [
      'a storage 403',
      new StorageApiError('new row violates row-level security policy', 403, '403'),
      'forbidden',
    ],
    [
      'a missing single row',
      postgrest({ message: 'JSON object requested', code: 'PGRST116' }),
      'notFound',
    ],
    [
      'a storage 404 given as text',
      new StorageApiError('Object not found', 400, '404'),
      'notFound',
    ],
    [
      'too many requests',
      new AuthApiError('Request rate limit reached', 429, 'over_request_rate_limit'),
      'rateLimited',
    ],
    ['a server failure', new AuthRetryableFetchError('Bad Gateway', 502), 'server'],
    [
      'a storage refusal',
      new StorageApiError('The object exceeded the maximum allowed size', 413, '413'),
      'storage',
    ],
    ['a file reader failure', new UnreadableFile('Unexpected end of input'), 'unreadable'],
    ['an unknown message', new Error('job is not cancellable'), 'other'],
    ['a procedure error', postgrest({ message: 'job is not cancellable', code: 'P0001' }), 'other'],
    ['a bare string', 'Failed to fetch', 'unreachable'],
    ['nothing', undefined, 'other'],
  ])('%s is %s', (_, error, kind) => {
    expect(errorKind(error)).toBe(kind);
  });
});

describe('describeError', () => {
  it('says what happened in the current language and keeps the technical text', async () => {
    await changeLanguage('en');
    expect(describeError(new TypeError('Failed to fetch'))).toEqual({
      kind: 'unreachable',
      text: 'Cannot reach the server. Check your connection and try again.',
      details: 'Failed to fetch',
    });
    await changeLanguage('zh-CN');
    const unreadable = describeError(new UnreadableFile('EOF group not read'));
    expect(unreadable.text).toBe('无法读取该文件，文件可能已损坏或格式不受支持。');
    expect(unreadable.details).toBe('EOF group not read');
    expect(errorLine(new Error('boom'))).toBe(
      '请求未能完成。请重试，或将详细信息提供给技术支持。 (boom)',
    );
  });

  it('has no details for a failure without text', async () => {
    await changeLanguage('en');
    expect(describeError(null).details).toBe('');
    expect(errorLine(null)).toBe(
      'The request could not be completed. Try again, or pass the details on to support.',
    );
  });
});
