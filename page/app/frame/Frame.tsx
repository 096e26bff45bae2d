// The signed-in layout: header on top, side menu and the scrolling content below.
import { Alert } from '@mantine/core';
import { useAtomValue } from 'jotai';
import { Outlet } from 'react-router-dom';
import { backendConfigured } from '../../data/config';
import { useTexts } from '../../i18n/useTexts';
import { AppHeader } from './AppHeader';
import { menuPinnedAtom } from './menuPinned';
import { SideMenu } from './SideMenu';

export function Frame() {
  const { t } = useTexts();
  const pinned = useAtomValue(menuPinnedAtom);
  return (
    <div className="ys-frame" data-layout={pinned ? 'large' : 'medium'}>
      <AppHeader />
      <div className="ys-frame__body">
        <SideMenu />
        <main className="ys-content" id="app-content">
          {!backendConfigured() && (
            <Alert color="yellow" variant="light" className="ys-config-missing" m="md">
              {t('app.configMissing')}
            </Alert>
          )}
          <Outlet />
        </main>
      </div>
    </div>
  );
}
