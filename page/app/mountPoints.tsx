// Components that live for as long as a screen does: the user-wide live channel runs while the
// signed-in frame is shown, the update notifier on every screen inside the shell (a plain
// browser never checks for updates).
import { lazy, Suspense, type ComponentType } from 'react';
import { inShell } from '../shell/bridge';
import { lazyAfterPaint } from './afterPaint';

// Both load after the first screen: the channel with the signed-in frame, the notifier (whose
// first check waits several seconds anyway) once whichever screen comes first has painted.
const UserChannel = lazy(() => import('./UserChannel').then((m) => ({ default: m.UserChannel })));
const UpdateNotifier = lazyAfterPaint(() =>
  import('../updates').then((m) => ({ default: m.UpdateNotifier })),
);

const nothing: ComponentType = () => null;

export const mounts: { userChannel: ComponentType; updateNotifier: ComponentType } = {
  userChannel: UserChannel,
  updateNotifier: inShell ? UpdateNotifier : nothing,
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
  return (
    <Suspense fallback={null}>
      <Mounted />
    </Suspense>
  );
}
