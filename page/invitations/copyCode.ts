// Copying a code to the system clipboard, confirmed or reported with a toast.
import { t } from '../i18n/i18n';
import { showErrorToast, showToast } from '../kit/toasts';

export async function copyInvitationCode(code: string): Promise<void> {
  try {
    // Outside a secure context there is no clipboard object: that is a failure like a refusal.
    if (!navigator.clipboard) throw new Error('the clipboard is not available');
    await navigator.clipboard.writeText(code);
    showToast({ type: 'success', message: t('invites.copied', { code }) });
  } catch (error) {
    showErrorToast(error);
  }
}
