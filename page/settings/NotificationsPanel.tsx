// Whether a system notification tells the user that one of their jobs has finished while the
// window was in the background. On unless turned off here.
import { Switch } from '@mantine/core';
import { useAtom } from 'jotai';
import { useTexts } from '../i18n/useTexts';
import { notifyFinishedAtom } from '../kit/preferences';
import { SettingRow } from './SettingRow';
import { SettingsPanel } from './SettingsPanel';

export function NotificationsPanel() {
  const { t } = useTexts();
  const [notify, setNotify] = useAtom(notifyFinishedAtom);
  return (
    <SettingsPanel id="settings-notifications" title={t('settings.notifications')}>
      <SettingRow
        label={t('settings.notifyFinished')}
        hint={t('settings.notifyFinishedHelp')}
        labelFor="settings-notify-finished"
      >
        <Switch
          id="settings-notify-finished"
          checked={notify}
          onChange={(event) => setNotify(event.currentTarget.checked)}
        />
      </SettingRow>
    </SettingsPanel>
  );
}
