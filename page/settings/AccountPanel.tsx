// The signed-in account: its e-mail address and the display name, saved only on submit.
import { Button, Divider, Group, Text, TextInput } from '@mantine/core';
import { useAtomValue } from 'jotai';
import { useState, type FormEvent } from 'react';
import { useProfile } from '../data/profile';
import { userAtom } from '../data/session';
import { useTexts } from '../i18n/useTexts';
import { LoadGate } from '../kit/LoadStates';
import { partLoad } from '../kit/loadPhase';
import { showErrorToast, showToast } from '../kit/toasts';
import { SettingRow } from './SettingRow';
import { SettingsPanel } from './SettingsPanel';
import { useUpdateProfile } from './useUpdateProfile';

const SAVE_HINT_ID = 'settings-save-hint';

export function AccountPanel() {
  const { t } = useTexts();
  const user = useAtomValue(userAtom);
  const profile = useProfile();
  const storedName = profile.data?.display_name ?? '';
  const update = useUpdateProfile();
  const [name, setName] = useState(storedName);

  // The stored name wins whenever it arrives or changes, over whatever was typed meanwhile.
  const [seenName, setSeenName] = useState(storedName);
  if (storedName !== seenName) {
    setSeenName(storedName);
    if (storedName !== '') setName(storedName);
  }

  const trimmed = name.trim();
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed === '' || update.isPending) return;
    update.mutate(
      { display_name: trimmed },
      {
        onSuccess: () => showToast({ type: 'success', message: t('settings.saved') }),
        onError: (error) => showErrorToast(error),
      },
    );
  };

  return (
    <SettingsPanel id="settings-account" title={t('settings.account')}>
      <form onSubmit={submit} className="ys-settings-account">
        <Group justify="space-between" wrap="nowrap">
          <Text size="sm" fw={500}>
            {t('settings.signedInAs')}
          </Text>
          <Text size="sm" id="settings-email">
            {user?.email || '—'}
          </Text>
        </Group>
        <Divider my="md" />
        {/* Never an empty name field in place of a name that did not load. */}
        <LoadGate load={partLoad(profile)} rows={1} id="settings-profile">
          <SettingRow
            label={t('settings.displayName')}
            hint={t('settings.displayNameHelp')}
            labelFor="settings-display-name-input"
          >
            <TextInput
              id="settings-display-name-input"
              placeholder={t('auth.displayNamePlaceholder')}
              value={name}
              onChange={(event) => setName(event.currentTarget.value)}
            />
          </SettingRow>
          <Group justify="flex-end" mt="md">
            {trimmed === '' && (
              <Text size="xs" c="dimmed" id={SAVE_HINT_ID}>
                {t('settings.saveNeedsName')}
              </Text>
            )}
            <Button
              type="submit"
              id="settings-save-btn"
              loading={update.isPending}
              disabled={update.isPending || trimmed === ''}
              aria-describedby={trimmed === '' ? SAVE_HINT_ID : undefined}
            >
              {t('settings.save')}
            </Button>
          </Group>
        </LoadGate>
      </form>
    </SettingsPanel>
  );
}
