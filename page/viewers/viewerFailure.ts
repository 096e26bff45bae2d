// What a viewer says when it fails: archive failures by their code's text; anything else as
// described for the user, with a failure of no known kind taken as the file's contents being
// unreadable (the viewers' readers and parsers throw plain errors with their own messages).
import { describeError, errorKindText } from '../i18n/errorDescription';
import { hasText, t } from '../i18n/i18n';
import { isArchiveErrorCode } from './archive/archiveTypes';

export interface ViewerFailure {
  text: string;
  /** The technical text, for support; empty when the text says it all. */
  details: string;
}

function archiveCode(error: unknown): string | null {
  if (error === null || typeof error !== 'object') return null;
  const code = (error as { code?: unknown }).code;
  if (isArchiveErrorCode(code)) return code;
  return null;
}

export function viewerFailure(error: unknown): ViewerFailure {
  const code = archiveCode(error);
  if (code !== null && hasText(`archive.${code}`))
    return { text: t(`archive.${code}`), details: '' };
  const described = describeError(error);
  const text = described.kind === 'other' ? errorKindText('unreadable') : described.text;
  return { text, details: described.details };
}
