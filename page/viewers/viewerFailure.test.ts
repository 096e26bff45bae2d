import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import { ArchiveError } from './archive/archiveTypes';
import { viewerFailureText } from './viewerFailure';

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

describe('failure text', () => {
  it.each([
    [new ArchiveError('encrypted'), 'the bundle is encrypted'],
    [new ArchiveError('tooMany'), 'the bundle has too many files'],
    [new ArchiveError('tooLarge'), 'the file is too large to view here; download it instead'],
    [new ArchiveError('notFound'), 'the file was not found in the bundle'],
    [new Error('Truncated ZIP file data'), 'Truncated ZIP file data'],
    [Object.assign(new Error('x'), { code: 'EACCES' }), 'x'],
  ])('%s → %s', (error, text) => {
    expect(viewerFailureText(error)).toBe(text);
  });

  it('is Chinese in the Chinese texts', async () => {
    await changeLanguage('zh-CN');
    try {
      expect(viewerFailureText(new ArchiveError('encrypted'))).toBe('压缩包已加密');
    } finally {
      await changeLanguage('en');
    }
  });
});
