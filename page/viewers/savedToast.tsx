// The toast after a successful save; inside the shell it can show the file in its folder.
import { showErrorToast, showToast } from '../kit/toasts';
import { t } from '../i18n/i18n';
import { inShell } from '../shell/bridge';
import { revealInFolder } from './hostFiles';

export function showSavedToast(
  path: string,
  message: string = t('job.downloaded', { path }),
): void {
  showToast({
    type: 'success',
    message,
    action: inShell
      ? {
          label: t('job.showInFolder'),
          onClick: () => {
            revealInFolder(path).catch((error: unknown) => showErrorToast(error));
          },
        }
      : undefined,
  });
}
