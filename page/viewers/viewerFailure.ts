// The text of a failure shown in a viewer: archive failures by their code's text, anything
// else by its own message.
import { errorText } from '../i18n/format';
import { hasText, t } from '../i18n/i18n';
import { isArchiveErrorCode } from './archive/archiveTypes';

function archiveCode(error: unknown): string | null {
  if (error === null || typeof error !== 'object') return null;
  const code = (error as { code?: unknown }).code;
  if (isArchiveErrorCode(code)) return code;
  return null;
}

export function viewerFailureText(error: unknown): string {
  const code = archiveCode(error);
  if (code !== null && hasText(`archive.${code}`)) return t(`archive.${code}`);
  return errorText(error);
}
