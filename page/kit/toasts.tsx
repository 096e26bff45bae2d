// Toasts from the kit's notification system, in the three types the views use.
import { Anchor } from '@mantine/core';
import { notifications } from '@mantine/notifications';
import { describeError } from '../i18n/errorDescription';
import { t } from '../i18n/i18n';
import { ErrorDetails } from './ErrorDetails';

export type ToastType = 'info' | 'success' | 'error';

export interface Toast {
  type: ToastType;
  title?: string;
  message: string;
  /** A second, smaller line: the technical text of a failure. */
  details?: string;
  /** Drawn as a link under the message, as the update toasts' actions are. */
  action?: { label: string; onClick: () => void; id?: string };
  /** Milliseconds, or false to keep the toast until it is closed. */
  autoClose?: number | false;
  id?: string;
}

const COLORS: Record<ToastType, string> = { info: 'blue', success: 'teal', error: 'red' };

export function showToast(toast: Toast): string {
  const plain = !toast.action && !toast.details;
  return notifications.show({
    id: toast.id,
    color: COLORS[toast.type],
    title: toast.title,
    autoClose: toast.autoClose ?? (toast.type === 'error' ? 8000 : 4000),
    className: `ys-toast ys-toast--${toast.type}`,
    message: plain ? (
      toast.message
    ) : (
      <>
        <div>{toast.message}</div>
        {toast.details && <ErrorDetails details={toast.details} />}
        {toast.action && (
          <Anchor
            component="button"
            type="button"
            size="sm"
            id={toast.action.id}
            className="ys-toast-action"
            onClick={toast.action.onClick}
          >
            {toast.action.label}
          </Anchor>
        )}
      </>
    ),
  });
}

/** A failed action: what happened and what to do, with the technical text under it. */
export function showErrorToast(error: unknown, title: string = t('common.error')): string {
  const { text, details } = describeError(error);
  return showToast({ type: 'error', title, message: text, details: details || undefined });
}
