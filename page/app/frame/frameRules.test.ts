import { describe, expect, it } from 'vitest';
import { avatarName, initials } from './avatarName';
import { isMenuItemActive, type MenuItemName } from './menuActivity';

describe('menu activity', () => {
  const cases: [MenuItemName, string, boolean][] = [
    ['dashboard', '/', true],
    ['dashboard', '/dashboard', true],
    ['dashboard', '/jobs', false],
    ['jobs', '/jobs', true],
    ['jobs', '/jobs/abc-123', true],
    ['jobs', '/jobs/new', false],
    ['newJob', '/jobs/new', true],
    ['newJob', '/jobs', false],
    ['workers', '/workers', true],
    ['workers', '/workers/x', true],
    ['settings', '/settings', true],
    ['settings', '/settings/more', false],
  ];
  it.each(cases)('%s on %s is %s', (item, path, active) => {
    expect(isMenuItemActive(item, path)).toBe(active);
  });
});

describe('avatar name', () => {
  it.each([
    [{ profileName: 'Ada', metadataName: 'Meta', email: 'a@x.io' }, 'Ada', 'AD'],
    [{ profileName: null, metadataName: 'mia', email: 'a@x.io' }, 'mia', 'MI'],
    [{ profileName: '', metadataName: 42, email: 'zed.k@x.io' }, 'zed.k', 'ZE'],
    [{ metadataName: '', email: null }, '', ''],
    [{ profileName: '张三丰' }, '张三丰', '张三'],
  ])('%j shows %s with initials %s', (source, name, letters) => {
    expect(avatarName(source)).toBe(name);
    expect(initials(name)).toBe(letters);
  });
});
