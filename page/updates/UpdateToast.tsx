// An update toast: stays until the user closes it, with its action drawn as a link.
import { Anchor } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { t } from '../i18n/i18n';
import type { UpdateToastCase } from './toastRules';

export interface UpdateToastActions {
  installApp: () => void;
  restart: () => void;
  applyWeb: () => void;
}

interface Presentation {
  color: string;
  title: string;
  message: string | null;
  actionLabel: string;
  run: () => void;
}

function present(toast: UpdateToastCase, actions: UpdateToastActions): Presentation {
  const version = toast.version;
  switch (toast.kind) {
    case 'appAvailable':
      return {
        color: 'blue',
        title: t('updates.appAvailableTitle', { version }),
        message: t('updates.appAvailable'),
        actionLabel: t('updates.installNow'),
        run: actions.installApp,
      };
    case 'appInstalled':
      return {
        color: 'teal',
        title: t('updates.appInstalled', { version }),
        message: null,
        actionLabel: t('updates.restart'),
        run: actions.restart,
      };
    case 'webReady':
      return {
        color: 'blue',
        title: t('updates.webReadyTitle'),
        message: t('updates.webReady', { version }),
        actionLabel: t('updates.reloadNow'),
        run: actions.applyWeb,
      };
  }
}

export function showUpdateToast(toast: UpdateToastCase, actions: UpdateToastActions): void {
  const shown = present(toast, actions);
  const id = `update-toast-${toast.key}`;
  notifications.show({
    id,
    color: shown.color,
    title: shown.title,
    autoClose: false,
    className: `ys-toast ys-toast--${toast.kind === 'appInstalled' ? 'success' : 'info'}`,
    message: (
      <>
        {shown.message && <div>{shown.message}</div>}
        <Anchor
          component="button"
          type="button"
          size="sm"
          className="ys-update-toast-action"
          onClick={() => {
            notifications.hide(id);
            shown.run();
          }}
        >
          {shown.actionLabel}
        </Anchor>
      </>
    ),
  });
}
