// The page's entry. The document paints its own boot screen with the small boot style sheet;
// start-up (./start: the kit, its style sheets and the application) is fetched and run only
// after that paint. Fetching it with the document would hold that paint up: the download and
// its compilation take the same cores and the same server as the document's own few files, and
// running it first would keep the window blank. The text faces are declared in the document's
// style sheet and the sign-in screen's are preloaded from its head (assets/fonts).
import '../assets/boot.css';
import '../boot/firstScreen.css';

let started = false;
function startUp() {
  if (started) return;
  started = true;
  void import('./start');
}

// A frame callback runs just before a paint; a task queued from it runs after that paint.
requestAnimationFrame(() => setTimeout(startUp, 0));
// A window that is not shown yet gets no frames; start-up must not wait for it to be shown.
setTimeout(startUp, 250);
