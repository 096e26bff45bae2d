// The status pill as drawn inside job table rows. It has the look, classes, icon and text of
// the kit's status pill (from the same status table) but skips the kit's per-instance
// component work, which dominated mounting a 500-row list. Its icon is not an SVG of its own
// either: an SVG per row (even one that only refers to a shared symbol) doubled the list's
// style and layout time. The table draws each status icon once, hidden, and turns it into a
// style rule that paints the icon's shape in the text colour; a row's icon is an empty box
// that rule applies to. Rows re-render on a language change through their `language` prop,
// so the text needs no subscription of its own.
import { useLayoutEffect, useRef, useState } from 'react';
import { Icon } from '../../kit/icons';
import { PILL_COLORS } from '../../kit/pillVariants';
import { STATUS_APPEARANCE, statusAppearance } from '../../kit/statusAppearance';
import { tOr } from '../../i18n/i18n';

const ICONS = [...new Set(Object.values(STATUS_APPEARANCE).map((look) => look.pill.icon))];
const STYLE_ID = 'ys-row-pill-icons';

/** The rule that paints `icon` (drawn as `svg`) into the rows' icon boxes. */
function iconRule(icon: string, svg: Element): string {
  // An image of its own needs the namespace written out; the markup of an icon (attributes and
  // empty shapes, no text) reads as XML as it stands.
  const standalone = svg.cloneNode(true) as Element;
  standalone.setAttribute('xmlns', 'http://www.w3.org/2000/svg');
  const url = `url("data:image/svg+xml,${encodeURIComponent(standalone.outerHTML)}")`;
  return `.ys-row-pill__icon[data-icon="${icon}"]{-webkit-mask-image:${url};mask-image:${url}}`;
}

/** The status icons, drawn hidden and made into the rows' icon rules, once per page. */
export function StatusIconStyles() {
  const drawn = useRef<HTMLDivElement>(null);
  // Once the rules exist, later tables draw nothing.
  const [made] = useState(() => document.getElementById(STYLE_ID) !== null);
  useLayoutEffect(() => {
    if (made || document.getElementById(STYLE_ID)) return;
    const style = document.createElement('style');
    style.id = STYLE_ID;
    style.textContent = ICONS.map((icon) =>
      iconRule(icon, drawn.current!.querySelector(`[data-status-icon="${icon}"] svg`)!),
    ).join('\n');
    document.head.append(style);
  }, [made]);
  if (made) return null;
  return (
    <div ref={drawn} hidden aria-hidden="true">
      {ICONS.map((icon) => (
        <span key={icon} data-status-icon={icon}>
          <Icon name={icon} size={24} />
        </span>
      ))}
    </div>
  );
}

export function RowStatusPill({ status }: { status: string; language: string }) {
  const look = statusAppearance(status).pill;
  const color = PILL_COLORS[look.variant];
  return (
    <span className={`ys-status-pill ys-status--${status}`}>
      <span
        className="ys-row-pill"
        style={{
          background: `var(--mantine-color-${color}-light)`,
          color: `var(--mantine-color-${color}-light-color)`,
        }}
      >
        <span className="ys-row-pill__icon" aria-hidden="true" data-icon={look.icon} />
        <span className="ys-row-pill__label">{tOr(`status.${status}`, status)}</span>
      </span>
    </span>
  );
}
