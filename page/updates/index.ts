// What the updates feature offers the rest of the page: the Settings card and the notifier
// the application mounts inside the shell.
export { UpdatesSection } from './UpdatesSection';
export { UpdateNotifier } from './UpdateNotifier';
