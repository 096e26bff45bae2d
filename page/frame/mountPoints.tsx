// Components that live for as long as a screen does, filled in by the features that own
// them: the user-wide live channel runs while the signed-in frame is shown, the update
// notifier on every screen inside the shell.
import type { ComponentType } from 'react';
import { UserChannel } from '../jobs/UserChannel';

const nothing: ComponentType = () => null;

export const mounts: { userChannel: ComponentType; updateNotifier: ComponentType } = {
  userChannel: UserChannel,
  updateNotifier: nothing,
};

export function UserChannelMount() {
  const Mounted = mounts.userChannel;
  return <Mounted />;
}

export function UpdateNotifierMount() {
  const Mounted = mounts.updateNotifier;
  return <Mounted />;
}
