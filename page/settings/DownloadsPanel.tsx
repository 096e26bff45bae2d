// Where downloads go. Inside the desktop shell: the folder (chosen, else the system's downloads
// folder) and whether every download asks; in a browser the browser decides, and says so.
import { Button, Code, Divider, Switch, Text } from '@mantine/core';
import { useAtom } from 'jotai';
import { useEffect, useState } from 'react';
import { useTexts } from '../i18n/useTexts';
import { Icon } from '../kit/icons';
import { showErrorToast } from '../kit/toasts';
import { inShell } from '../shell/bridge';
import { defaultDownloadDir, downloadAskAtom, downloadDirAtom, pickFolder } from '../viewers';
import { SettingRow } from './SettingRow';
import { SettingsPanel } from './SettingsPanel';

/** The system's downloads folder, asked once; null until it is known. */
function useSystemDownloadDir(): string | null {
  const [folder, setFolder] = useState<string | null>(null);
  useEffect(() => {
    let current = true;
    void defaultDownloadDir().then((found) => {
      if (current) setFolder(found);
    });
    return () => {
      current = false;
    };
  }, []);
  return folder;
}

function ShellDownloads() {
  const { t } = useTexts();
  const [folder, setFolder] = useAtom(downloadDirAtom);
  const [ask, setAsk] = useAtom(downloadAskAtom);
  const systemFolder = useSystemDownloadDir();
  const shown = folder ?? systemFolder ?? '—';

  const choose = async () => {
    try {
      const picked = await pickFolder(folder ?? systemFolder, t('settings.downloadDir'));
      if (picked) setFolder(picked);
    } catch (error) {
      showErrorToast(error);
    }
  };

  return (
    <>
      <SettingRow label={t('settings.downloadDir')} hint={t('settings.downloadDirHelp')}>
        <Code id="settings-download-dir" className="ys-settings-path" title={shown}>
          {shown}
        </Code>
        {folder !== null && (
          <Button id="settings-download-reset" variant="subtle" onClick={() => setFolder(null)}>
            {t('settings.downloadDirReset')}
          </Button>
        )}
        <Button
          id="settings-download-choose"
          variant="default"
          leftSection={<Icon name="folder" />}
          onClick={() => void choose()}
        >
          {t('settings.downloadDirChoose')}
        </Button>
      </SettingRow>
      <Divider />
      <SettingRow
        label={t('settings.downloadAsk')}
        hint={t('settings.downloadAskHelp')}
        labelFor="settings-download-ask"
      >
        <Switch
          id="settings-download-ask"
          checked={ask}
          onChange={(event) => setAsk(event.currentTarget.checked)}
        />
      </SettingRow>
    </>
  );
}

export function DownloadsPanel({ shell = inShell }: { shell?: boolean }) {
  const { t } = useTexts();
  return (
    <SettingsPanel id="settings-downloads" title={t('settings.downloads')}>
      {shell ? (
        <ShellDownloads />
      ) : (
        <Text c="dimmed" size="sm" id="settings-downloads-browser">
          {t('settings.downloadsBrowser')}
        </Text>
      )}
    </SettingsPanel>
  );
}
