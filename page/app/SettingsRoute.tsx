// Mounts the settings view with the panels other features contribute.
import { InvitationsPanel } from '../invitations';
import { SettingsView } from '../settings';
import { UpdatesSection } from '../updates';

export default function SettingsRoute() {
  return <SettingsView invitationsPanel={<InvitationsPanel />} updatesPanel={<UpdatesSection />} />;
}
