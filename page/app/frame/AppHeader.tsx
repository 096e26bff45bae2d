// The signed-in frame's header: product name, language and theme toggles, the user menu.
// Inside the shell it is the window's drag region, except for its buttons.
import { ActionIcon, Avatar, Group, Menu, Text, UnstyledButton } from '@mantine/core';
import { useAtom, useAtomValue } from 'jotai';
import { useNavigate } from 'react-router-dom';
import { nextLanguage, OWN_NAMES } from '../../i18n/languages';
import { toggleLanguage } from '../../i18n/i18n';
import { useTexts } from '../../i18n/useTexts';
import { useSignOut } from '../../data/auth';
import { useProfile } from '../../data/profile';
import { userAtom } from '../../data/session';
import { avatarName, initials } from './avatarName';
import { Icon } from '../../kit/icons';
import { themeChoiceAtom } from '../../kit/preferences';
import { applyTheme, nextTheme } from '../../kit/theme/applyTheme';

const NO_DRAG = { 'data-corvane-drag-region': 'false' } as const;

export function AppHeader() {
  const { t, language } = useTexts();
  const navigate = useNavigate();
  const [theme, setTheme] = useAtom(themeChoiceAtom);
  const user = useAtomValue(userAtom);
  const profile = useProfile();
  const signOut = useSignOut();

  const name = avatarName({
    profileName: profile.data?.display_name,
    metadataName: user?.user_metadata?.display_name,
    email: user?.email,
  });
  const themeTarget = nextTheme(theme);
  const languageTarget = nextLanguage(language);

  const switchTheme = () => {
    setTheme(themeTarget);
    applyTheme(themeTarget);
  };

  const logOut = () =>
    signOut.mutate(undefined, {
      onSuccess: () => navigate('/'),
    });

  return (
    <header className="ys-header" id="app-header" data-corvane-drag-region="deep">
      <Group gap="sm" wrap="nowrap" className="ys-header__brand">
        <img src="./corvane-logo.svg" alt="" width={28} height={28} />
        <Text fw={600} className="ys-header__name">
          {t('app.name')} <span className="ys-header__suffix">{t('app.nameSuffix')}</span>
        </Text>
      </Group>
      <Group gap="xs" wrap="nowrap" className="ys-header__actions">
        <ActionIcon
          id="header-lang-btn"
          variant="subtle"
          size="lg"
          onClick={() => void toggleLanguage()}
          title={`${t('settings.language')}: ${OWN_NAMES[languageTarget]}`}
          aria-label={t('settings.toggleLanguage')}
          {...NO_DRAG}
        >
          <Icon name="globe" />
        </ActionIcon>
        <ActionIcon
          id="header-theme-btn"
          variant="subtle"
          size="lg"
          onClick={switchTheme}
          title={`${t('settings.theme')}: ${t(themeTarget === 'light' ? 'settings.themeLight' : 'settings.themeDark')}`}
          aria-label={t('settings.toggleTheme')}
          {...NO_DRAG}
        >
          <Icon name={theme === 'dark' ? 'sun' : 'moon'} />
        </ActionIcon>
        <Menu position="bottom-end" width={220} withinPortal>
          <Menu.Target>
            <UnstyledButton className="ys-header__avatar" {...NO_DRAG}>
              {/* The menu target takes the button's id for its own use, so ours sits inside. */}
              <Avatar id="header-avatar" radius="xl" size={32} color="brand" title={name}>
                {initials(name)}
              </Avatar>
            </UnstyledButton>
          </Menu.Target>
          <Menu.Dropdown>
            <Menu.Label>
              <Text size="sm" fw={600} className="ys-header__user-name">
                {name}
              </Text>
              <Text size="xs" c="dimmed" className="ys-header__user-email">
                {user?.email ?? ''}
              </Text>
            </Menu.Label>
            <Menu.Divider />
            <Menu.Item
              id="header-settings-item"
              leftSection={<Icon name="cogwheel" size={16} />}
              onClick={() => navigate('/settings')}
            >
              {t('nav.settings')}
            </Menu.Item>
            <Menu.Item
              id="header-logout-item"
              leftSection={<Icon name="log-out" size={16} />}
              onClick={logOut}
            >
              {t('nav.signOut')}
            </Menu.Item>
          </Menu.Dropdown>
        </Menu>
      </Group>
    </header>
  );
}
