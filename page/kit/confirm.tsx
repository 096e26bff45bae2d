// A modal question before destructive actions; true only when the confirm button is used.
import { Text } from '@mantine/core';
import { modals } from '@mantine/modals';

export interface ConfirmRequest {
  title: string;
  message: string;
  confirmLabel: string;
  cancelLabel: string;
}

export function confirmDialog(request: ConfirmRequest): Promise<boolean> {
  return new Promise((resolve) => {
    let settled = false;
    const settle = (answer: boolean) => {
      if (settled) return;
      settled = true;
      resolve(answer);
    };
    modals.openConfirmModal({
      title: request.title,
      centered: true,
      children: <Text size="sm">{request.message}</Text>,
      labels: { confirm: request.confirmLabel, cancel: request.cancelLabel },
      confirmProps: { color: 'red', className: 'ys-confirm-ok' },
      cancelProps: { className: 'ys-confirm-cancel' },
      onConfirm: () => settle(true),
      onCancel: () => settle(false),
      onClose: () => settle(false),
    });
  });
}
