// Whether the side menu is pinned open; stored like the other preferences.
import { atomWithStorage } from 'jotai/utils';
import { validatedStorage } from '../../kit/preferences';

export const MENU_PINNED_KEY = 'corvane-menu-pinned';

const isBoolean = (v: unknown): v is boolean => typeof v === 'boolean';

export const menuPinnedAtom = atomWithStorage<boolean>(
  MENU_PINNED_KEY,
  false,
  validatedStorage(isBoolean),
  { getOnInit: true },
);
