// Components that live for as long as a screen does: the user-wide live channel runs while the
// signed-in frame is shown, the update notifier on every screen inside the shell (a plain
// browser never checks for updates).
import type { ComponentType } from 'react';
import { inShell } from '../shell/bridge';
import { UpdateNotifier } from '../updates';
import { UserChannel } from './UserChannel';

const nothing: ComponentType = () => null;

export const mounts: { userChannel: ComponentType; updateNotifier: ComponentType } = {
  userChannel: UserChannel,
  updateNotifier: inShell ? UpdateNotifier : nothing,
};

export function UserChannelMount() {
  const Mounted = mounts.userChannel;
  return <Mounted />;
}

export function UpdateNotifierMount() {
  const Mounted = mounts.updateNotifier;
  return <Mounted />;
}
