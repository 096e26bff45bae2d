// The status pill as drawn inside job table rows. It has the look, classes, icon and text of
// the kit's status pill (from the same status table) but skips the kit's per-instance
// component work, which dominated mounting a 500-row list: the icons are drawn once into a
// sprite by the table and each row only refers to them. Rows re-render on a language change
// through their `language` prop, so the text needs no subscription of its own.
import { Icon } from '../../kit/icons';
import { PILL_COLORS } from '../../kit/pillVariants';
import { STATUS_APPEARANCE, statusAppearance } from '../../kit/statusAppearance';
import { tOr } from '../../i18n/i18n';

const symbolId = (icon: string) => `ys-status-icon-${icon}`;

/** The status icons, once per table, for the rows to refer to. */
export function StatusIconSprite() {
  const icons = [...new Set(Object.values(STATUS_APPEARANCE).map((look) => look.pill.icon))];
  return (
    <svg width="0" height="0" style={{ position: 'absolute' }} aria-hidden="true">
      <defs>
        {icons.map((icon) => (
          <symbol key={icon} id={symbolId(icon)} viewBox="0 0 24 24">
            <Icon name={icon} size={24} />
          </symbol>
        ))}
      </defs>
    </svg>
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
        <svg width="12" height="12" aria-hidden="true" data-icon={look.icon}>
          <use href={`#${symbolId(look.icon)}`} />
        </svg>
        <span className="ys-row-pill__label">{tOr(`status.${status}`, status)}</span>
      </span>
    </span>
  );
}
