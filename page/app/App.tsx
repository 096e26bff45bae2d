// The application: the screens, the window's caption buttons and the update notifier,
// side by side.
import { useAtomValue } from 'jotai';
import { useEffect } from 'react';
import { CaptionControls } from './frame/CaptionControls';
import { UpdateNotifierMount } from './mountPoints';
import { themeChoiceAtom } from '../kit/preferences';
import { ScreenSwitcher } from './screens/ScreenSwitcher';
import { applyTheme } from '../kit/theme/applyTheme';

export function App() {
  // A theme chosen in another window of the page arrives through the storage event.
  const theme = useAtomValue(themeChoiceAtom);
  useEffect(() => {
    applyTheme(theme);
  }, [theme]);

  return (
    <>
      <ScreenSwitcher />
      <CaptionControls />
      <UpdateNotifierMount />
    </>
  );
}
