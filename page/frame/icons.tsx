// Icons by the names the views use, mapped to Tabler icons in one table.
import {
  IconAlertCircle,
  IconArrowLeft,
  IconBan,
  IconCircleCheck,
  IconCirclePlus,
  IconClock,
  IconFileText,
  IconHome,
  IconList,
  IconLogout,
  IconMoon,
  IconPin,
  IconPinFilled,
  IconPlayerPlay,
  IconPlugConnected,
  IconRefresh,
  IconRocket,
  IconServer2,
  IconSettings,
  IconSun,
  IconWorld,
  type Icon as TablerIcon,
  type IconProps,
} from '@tabler/icons-react';

export const ICONS = {
  'add-circle': IconCirclePlus,
  'arrow-left': IconArrowLeft,
  cancel: IconBan,
  clock: IconClock,
  cogwheel: IconSettings,
  connected: IconPlugConnected,
  document: IconFileText,
  error: IconAlertCircle,
  globe: IconWorld,
  home: IconHome,
  list: IconList,
  'log-out': IconLogout,
  moon: IconMoon,
  pin: IconPin,
  'pin-filled': IconPinFilled,
  play: IconPlayerPlay,
  'project-server': IconServer2,
  refresh: IconRefresh,
  rocket: IconRocket,
  success: IconCircleCheck,
  sun: IconSun,
} satisfies Record<string, TablerIcon>;

export type IconName = keyof typeof ICONS;

export function Icon({ name, ...props }: { name: IconName } & IconProps) {
  const Component = ICONS[name];
  return <Component data-icon={name} size={18} stroke={1.75} {...props} />;
}
