// Mounts the settings view with the panels other features contribute.
import { InvitationsPanel } from '../invitations';
import { SettingsView } from '../settings';

/** The place of the version and updates card in the settings column; empty for now. */
export function SettingsUpdatesSlot() {
  return null;
}

export default function SettingsRoute() {
  return (
    <SettingsView invitationsPanel={<InvitationsPanel />} updatesPanel={<SettingsUpdatesSlot />} />
  );
}
