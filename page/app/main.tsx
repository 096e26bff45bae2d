// The page's entry. The document paints its own boot screen with the small boot style sheet;
// start-up (./start: the kit, its style sheets and the application) is imported only after
// that paint, having been fetched alongside the document meanwhile. Running it first would keep
// the window blank while the browser works through it.
import '../assets/boot.css';

// A frame callback runs just before a paint; a task queued from it runs after that paint.
requestAnimationFrame(() => {
  setTimeout(() => void import('./start'), 0);
});
