import { windowChrome } from '../../shell/bridge';

/** The band at the top of the boot and sign-in screens by which the window is moved. */
export function DragStrip({ chrome = windowChrome }: { chrome?: typeof windowChrome }) {
  if (chrome !== 'frameless') return null;
  return <div className="ys-drag-strip" data-corvane-drag-region="" aria-hidden="true" />;
}
