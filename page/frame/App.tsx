// The application: the screens, the window's caption buttons and the update notifier,
// side by side.
import { useAtomValue } from 'jotai';
import { useEffect } from 'react';
import { CaptionControls } from './CaptionControls';
import { UpdateNotifierMount } from './mountPoints';
import { themeChoiceAtom } from './preferences';
import { ScreenSwitcher } from './ScreenSwitcher';
import { applyTheme } from './theme/applyTheme';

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
