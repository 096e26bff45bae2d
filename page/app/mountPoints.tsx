// Components that live for as long as a screen does: the user-wide live channel runs while the
// signed-in frame is shown, the update notifier on every screen inside the shell. A feature that
// is not built yet mounts nothing.
import { lazy, Suspense, type ComponentType } from 'react';

// Signed-in only: loaded with the frame, not with the sign-in screen.
const UserChannel = lazy(() => import('./UserChannel').then((m) => ({ default: m.UserChannel })));

const nothing: ComponentType = () => null;

export const mounts: { userChannel: ComponentType; updateNotifier: ComponentType } = {
  userChannel: UserChannel,
  updateNotifier: nothing,
};

export function UserChannelMount() {
  const Mounted = mounts.userChannel;
  return (
    <Suspense fallback={null}>
      <Mounted />
    </Suspense>
  );
}

export function UpdateNotifierMount() {
  const Mounted = mounts.updateNotifier;
  return <Mounted />;
}
