// Toasts from the kit's notification system, in the three types the views use.
import { Button } from '@mantine/core';
import { notifications } from '@mantine/notifications';

export type ToastType = 'info' | 'success' | 'error';

export interface Toast {
  type: ToastType;
  title?: string;
  message: string;
  action?: { label: string; onClick: () => void };
  /** Milliseconds, or false to keep the toast until it is closed. */
  autoClose?: number | false;
  id?: string;
}

const COLORS: Record<ToastType, string> = { info: 'blue', success: 'teal', error: 'red' };

export function showToast(toast: Toast): string {
  return notifications.show({
    id: toast.id,
    color: COLORS[toast.type],
    title: toast.title,
    autoClose: toast.autoClose ?? (toast.type === 'error' ? 8000 : 4000),
    className: `ys-toast ys-toast--${toast.type}`,
    message: toast.action ? (
      <>
        {toast.message}
        <Button size="compact-xs" variant="light" ml="sm" onClick={toast.action.onClick}>
          {toast.action.label}
        </Button>
      </>
    ) : (
      toast.message
    ),
  });
}
