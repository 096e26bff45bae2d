// The side menu: the views, settings and the pin. Unpinned it is an icon rail that expands
// over the content while the pointer or the keyboard focus is on it.
import { Text, UnstyledButton } from '@mantine/core';
import { useAtom } from 'jotai';
import { useLocation, useNavigate } from 'react-router-dom';
import { useTexts } from '../../i18n/useTexts';
import { Icon, type IconName } from '../../kit/icons';
import { isMenuItemActive, type MenuItemName } from './menuActivity';
import { menuPinnedAtom } from './menuPinned';
import { useMenuExpansion } from './useMenuExpansion';

interface Item {
  name: MenuItemName;
  label: string;
  icon: IconName;
  to: string;
}

const MAIN_ITEMS: Item[] = [
  { name: 'dashboard', label: 'nav.dashboard', icon: 'home', to: '/' },
  { name: 'jobs', label: 'nav.jobs', icon: 'list', to: '/jobs' },
  { name: 'newJob', label: 'nav.newJob', icon: 'add-circle', to: '/jobs/new' },
  { name: 'workers', label: 'nav.workers', icon: 'project-server', to: '/workers' },
];
const SETTINGS_ITEM: Item = {
  name: 'settings',
  label: 'nav.settings',
  icon: 'cogwheel',
  to: '/settings',
};

function MenuButton(props: {
  id?: string;
  label: string;
  icon: IconName;
  active?: boolean;
  onClick: () => void;
}) {
  return (
    <UnstyledButton
      id={props.id}
      className="ys-menu-item"
      data-active={props.active || undefined}
      aria-current={props.active ? 'page' : undefined}
      onClick={props.onClick}
      title={props.label}
    >
      <Icon name={props.icon} size={20} />
      <span className="ys-menu-item__label">{props.label}</span>
    </UnstyledButton>
  );
}

export function SideMenu() {
  const { t } = useTexts();
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const [pinned, setPinned] = useAtom(menuPinnedAtom);
  const { expanded, onPointerEnter, onPointerLeave, onFocus, onBlur } = useMenuExpansion(pinned);

  const item = (entry: Item) => (
    <MenuButton
      key={entry.name}
      id={`menu-${entry.name}`}
      label={t(entry.label)}
      icon={entry.icon}
      active={isMenuItemActive(entry.name, pathname)}
      onClick={() => navigate(entry.to)}
    />
  );

  return (
    <nav
      id="side-menu"
      className="ys-side-menu"
      data-expanded={expanded}
      data-pinned={pinned}
      onPointerEnter={onPointerEnter}
      onPointerLeave={onPointerLeave}
      onFocus={onFocus}
      onBlur={onBlur}
    >
      <div className="ys-side-menu__head">
        <Text fw={600} size="sm" truncate>
          {t('app.fullName')}
        </Text>
        <Text size="xs" c="dimmed" truncate>
          {t('app.tagline')}
        </Text>
      </div>
      <div className="ys-side-menu__items">{MAIN_ITEMS.map(item)}</div>
      <div className="ys-side-menu__foot">
        {item(SETTINGS_ITEM)}
        <MenuButton
          id="menu-pin-toggle"
          label={t(pinned ? 'nav.unpinMenu' : 'nav.pinMenu')}
          icon={pinned ? 'pin-filled' : 'pin'}
          onClick={() => setPinned(!pinned)}
        />
      </div>
    </nav>
  );
}
