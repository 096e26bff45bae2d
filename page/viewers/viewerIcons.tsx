// Icons of the job detail view and the viewers, by the names those views use, in one table.
import {
  IconAlertCircle,
  IconBulb,
  IconCheck,
  IconChevronDown,
  IconChevronRight,
  IconClock,
  IconDownload,
  IconEye,
  IconFileText,
  IconFileTypePdf,
  IconFolder,
  IconList,
  IconMessage,
  IconPlayerPlay,
  IconRefresh,
  IconRocket,
  IconSettings2,
  IconTrash,
  IconBan,
  IconX,
  IconArrowLeft,
  type Icon as TablerIcon,
  type IconProps,
} from '@tabler/icons-react';

export const VIEW_ICONS = {
  'arrow-left': IconArrowLeft,
  bulb: IconBulb,
  cancel: IconBan,
  check: IconCheck,
  'chevron-down': IconChevronDown,
  'chevron-right': IconChevronRight,
  clock: IconClock,
  close: IconX,
  'comment-alt': IconMessage,
  configure: IconSettings2,
  document: IconFileText,
  download: IconDownload,
  error: IconAlertCircle,
  eye: IconEye,
  folder: IconFolder,
  list: IconList,
  pdf: IconFileTypePdf,
  play: IconPlayerPlay,
  redo: IconRefresh,
  rocket: IconRocket,
  trashcan: IconTrash,
} satisfies Record<string, TablerIcon>;

export type ViewIconName = keyof typeof VIEW_ICONS;

export function isViewIconName(name: string): name is ViewIconName {
  return name in VIEW_ICONS;
}

export function ViewIcon({ name, ...props }: { name: ViewIconName } & IconProps) {
  const Component = VIEW_ICONS[name];
  return <Component data-icon={name} size={16} stroke={1.75} {...props} />;
}
