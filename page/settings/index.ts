// What the rest of the page uses of the settings feature: the view itself.
export { SettingsView, type SettingsViewProps } from './SettingsView';
