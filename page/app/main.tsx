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
// A window that is not shown (not yet, or minimised) gets no frames, and its document is hidden:
// start-up must not wait for it to be shown. A short timer instead would start it before the
// first paint whenever that paint is slow, on a busy machine, and the two would share the cores.
const startUpIfHidden = () => {
  if (document.visibilityState === 'hidden') startUp();
};
startUpIfHidden();
document.addEventListener('visibilitychange', startUpIfHidden);
// The last resort, for a web view that neither draws nor says that it is hidden.
setTimeout(startUp, 2000);
