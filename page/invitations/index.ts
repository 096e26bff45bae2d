// What the rest of the page uses of the invitations feature: the administrators' panel that
// the settings view shows.
export { InvitationsPanel } from './InvitationsPanel';
