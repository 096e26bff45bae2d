// The kit's toasts and confirmation dialogs. Both are driven through their stores (showToast,
// confirm), so their hosts need not wrap the application: they load after the first screen
// has painted and pick up anything queued meanwhile.
import { ModalsProvider } from '@mantine/modals';
import { Notifications } from '@mantine/notifications';
import '@mantine/notifications/styles.css';

export default function KitOverlays() {
  return (
    <>
      {/* Bottom right: clear of the caption buttons and of every view's header actions. */}
      <Notifications position="bottom-right" zIndex={3000} />
      <ModalsProvider />
    </>
  );
}
