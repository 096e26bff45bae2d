// The page's entry. The document paints its own boot screen with the small boot style sheet;
// start-up (./start: the kit, its style sheets and the application) is fetched and run only
// after that paint. Fetching it with the document would hold that paint up: the download and
// its compilation take the same cores and the same server as the document's own few files, and
// running it first would keep the window blank.
import '../assets/boot.css';
import '../boot/firstScreen.css';
import inter400 from '@fontsource/inter/files/inter-latin-400-normal.woff2?url';
import inter600 from '@fontsource/inter/files/inter-latin-600-normal.woff2?url';
import inter700 from '@fontsource/inter/files/inter-latin-700-normal.woff2?url';

// The faces the sign-in screen's text is set in. Fetched while start-up runs, so the screen's
// text does not wait for them; asked for before the first paint they would hold that paint up.
const FIRST_SCREEN_FONTS = [inter400, inter600, inter700];

function preloadFonts() {
  for (const href of FIRST_SCREEN_FONTS) {
    const link = document.createElement('link');
    Object.assign(link, { rel: 'preload', as: 'font', type: 'font/woff2', crossOrigin: '', href });
    document.head.append(link);
  }
}

let started = false;
function startUp() {
  if (started) return;
  started = true;
  preloadFonts();
  void import('./start');
}

// A frame callback runs just before a paint; a task queued from it runs after that paint.
requestAnimationFrame(() => setTimeout(startUp, 0));
// A window that is not shown yet gets no frames; start-up must not wait for it to be shown.
setTimeout(startUp, 250);
