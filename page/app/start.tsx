// Page start-up. The order matters: texts before anything renders, the backend client
// before the session restore, the chrome mode and theme before the first paint of the root.
import '@mantine/core/styles.css';
import '@fontsource/jetbrains-mono/400.css';
import '../assets/corvane.css';
import { createRoot } from 'react-dom/client';
import { initBackend } from '../data/client';
import { i18n, initLocalisation } from '../i18n/i18n';
import { inShell, windowChrome } from '../shell/bridge';
import { scheduleStartupConfirmation } from '../shell/startupConfirmation';
import { storedTheme } from '../kit/themeChoice';
import { Root } from './Root';
import { installSelectFixup } from '../kit/selectFixup';
import { applyTheme } from '../kit/theme/applyTheme';

initLocalisation();
initBackend();
document.documentElement.setAttribute('data-window-chrome', windowChrome);
applyTheme(storedTheme());
installSelectFixup(document, (listener) => i18n.on('languageChanged', listener));

const container = document.getElementById('root');
if (container) {
  createRoot(container).render(<Root />);
  scheduleStartupConfirmation(inShell);
}
