// The window's own caption buttons, drawn by the page because the shell's window has no
// native title bar. Nothing of this exists in a plain browser.
import { useEffect, useState } from 'react';
import { windowChrome } from '../../shell/bridge';
import { useTexts } from '../../i18n/useTexts';

const loadWindowControls = () => import('../../shell/windowControls');

const glyph = (path: React.ReactNode) => (
  <svg width="10" height="10" viewBox="0 0 10 10" aria-hidden="true" className="ys-caption__glyph">
    {path}
  </svg>
);

const MINIMIZE = glyph(<path d="M0 5.5 H10" />);
const MAXIMIZE = glyph(<rect x="0.5" y="0.5" width="9" height="9" />);
const RESTORE = glyph(
  <>
    <rect x="0.5" y="2.5" width="7" height="7" />
    <path d="M2.5 2.5 V0.5 H9.5 V7.5 H7.5" />
  </>,
);
const CLOSE = glyph(<path d="M0 0 L10 10 M10 0 L0 10" />);

export function CaptionControls({ chrome = windowChrome }: { chrome?: typeof windowChrome }) {
  const { t } = useTexts();
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    if (chrome !== 'frameless') return;
    let unsubscribe: (() => void) | undefined;
    let gone = false;
    loadWindowControls()
      .then((controls) => controls.onMaximizedChange(setMaximized))
      .then((stop) => {
        if (gone) stop();
        else unsubscribe = stop;
      })
      .catch((error: unknown) => console.warn('window state unavailable', error));
    return () => {
      gone = true;
      unsubscribe?.();
    };
  }, [chrome]);

  if (chrome !== 'frameless') return null;

  const run = (op: 'minimize' | 'toggleMaximize' | 'close') => () => {
    void loadWindowControls()
      .then((controls) => controls[op]())
      .catch((error: unknown) => console.warn(op, error));
  };
  const maximizeLabel = t(maximized ? 'window.restore' : 'window.maximize');

  return (
    <div className="ys-caption" role="group" aria-label={t('window.controls')}>
      <button
        type="button"
        id="window-minimize-btn"
        className="ys-caption__btn"
        title={t('window.minimize')}
        aria-label={t('window.minimize')}
        onClick={run('minimize')}
      >
        {MINIMIZE}
      </button>
      <button
        type="button"
        id="window-maximize-btn"
        className="ys-caption__btn"
        data-maximized={maximized}
        title={maximizeLabel}
        aria-label={maximizeLabel}
        onClick={run('toggleMaximize')}
      >
        {maximized ? RESTORE : MAXIMIZE}
      </button>
      <button
        type="button"
        id="window-close-btn"
        className="ys-caption__btn ys-caption__btn--close"
        title={t('window.close')}
        aria-label={t('window.close')}
        onClick={run('close')}
      >
        {CLOSE}
      </button>
    </div>
  );
}
