// Mounted by the signed-in frame: holds the user channel open while the frame is shown.
import { useAtomValue } from 'jotai';
import { userIdAtom } from '../backend/session';
import { useUserChannel } from './useChannels';

export function UserChannel() {
  useUserChannel(useAtomValue(userIdAtom));
  return null;
}

export default UserChannel;
