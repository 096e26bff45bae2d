// Language and theme. Choosing a language here, unlike the header's toggle, also records it in
// the signed-in user's profile; that write is silent either way, since the page has already
// switched.
import { Divider, Select } from '@mantine/core';
import { useAtom, useAtomValue } from 'jotai';
import { userIdAtom } from '../data/session';
import { changeLanguage } from '../i18n/i18n';
import { isLanguage, LANGUAGES, OWN_NAMES } from '../i18n/languages';
import { useTexts } from '../i18n/useTexts';
import { themeChoiceAtom } from '../kit/preferences';
import { isThemeChoice, THEME_CHOICES, type ThemeChoice } from '../kit/themeChoice';
import { applyTheme } from '../kit/theme/applyTheme';
import { SettingRow } from './SettingRow';
import { SettingsPanel } from './SettingsPanel';
import { useUpdateProfile } from './useUpdateProfile';

const THEME_TEXTS: Record<ThemeChoice, string> = {
  dark: 'settings.themeDark',
  light: 'settings.themeLight',
  system: 'settings.themeSystem',
};

export function AppearancePanel() {
  const { t, language } = useTexts();
  const [theme, setTheme] = useAtom(themeChoiceAtom);
  const userId = useAtomValue(userIdAtom);
  const updateProfile = useUpdateProfile();

  const chooseLanguage = (value: string | null) => {
    if (!isLanguage(value)) return;
    void changeLanguage(value);
    if (userId) updateProfile.mutate({ locale: value });
  };

  const chooseTheme = (value: string | null) => {
    if (!isThemeChoice(value)) return;
    setTheme(value);
    applyTheme(value);
  };

  return (
    <SettingsPanel id="settings-appearance" title={t('settings.appearance')}>
      <SettingRow
        label={t('settings.language')}
        hint={t('settings.languageHelp')}
        labelFor="settings-lang-select"
      >
        <Select
          id="settings-lang-select"
          value={language.startsWith('zh') ? 'zh-CN' : 'en'}
          onChange={chooseLanguage}
          allowDeselect={false}
          data={LANGUAGES.map((code) => ({ value: code, label: OWN_NAMES[code] }))}
        />
      </SettingRow>
      <Divider />
      <SettingRow
        label={t('settings.theme')}
        hint={t('settings.themeHelp')}
        labelFor="settings-theme-select"
      >
        <Select
          id="settings-theme-select"
          value={theme}
          onChange={chooseTheme}
          allowDeselect={false}
          data={THEME_CHOICES.map((choice) => ({ value: choice, label: t(THEME_TEXTS[choice]) }))}
        />
      </SettingRow>
    </SettingsPanel>
  );
}
