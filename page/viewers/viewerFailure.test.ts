import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import { ArchiveError } from './archive/archiveTypes';
import { viewerFailure } from './viewerFailure';

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

const UNREADABLE = 'The file could not be read. It may be damaged or in a format not supported.';

describe('viewer failure', () => {
  it.each([
    [new ArchiveError('encrypted'), 'the archive is encrypted', ''],
    [new ArchiveError('tooMany'), 'the archive has too many files', ''],
    [new ArchiveError('tooLarge'), 'the file is too large to view here; download it instead', ''],
    [new ArchiveError('notFound'), 'the file was not found in the archive', ''],
    // A reader's own message is the technical detail of an unreadable file.
    [new Error('Truncated ZIP file data'), UNREADABLE, 'Truncated ZIP file data'],
    [Object.assign(new Error('x'), { code: 'EACCES' }), UNREADABLE, 'x'],
    // A download that failed is told as what it is.
    [
      new TypeError('Failed to fetch'),
      'Cannot reach the server. Check your connection and try again.',
      'Failed to fetch',
    ],
  ])('%s → %s', (error, text, details) => {
    expect(viewerFailure(error)).toEqual({ text, details });
  });

  it('is Chinese in the Chinese texts', async () => {
    await changeLanguage('zh-CN');
    try {
      expect(viewerFailure(new ArchiveError('encrypted')).text).toBe('压缩包已加密');
    } finally {
      await changeLanguage('en');
    }
  });
});
