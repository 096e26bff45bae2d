// Which side-menu item is active for a path.
export type MenuItemName = 'dashboard' | 'jobs' | 'newJob' | 'workers' | 'settings';

export function isMenuItemActive(item: MenuItemName, path: string): boolean {
  switch (item) {
    case 'dashboard':
      return path === '/' || path === '/dashboard';
    case 'jobs':
      return path.startsWith('/jobs') && path !== '/jobs/new';
    case 'newJob':
      return path === '/jobs/new';
    case 'workers':
      return path.startsWith('/workers');
    case 'settings':
      return path === '/settings';
  }
}
