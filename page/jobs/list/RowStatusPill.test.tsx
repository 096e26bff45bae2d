import { MantineProvider } from '@mantine/core';
import { render } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { StatusPill } from '../../kit/StatusPill';
import { kitTheme } from '../../kit/theme/kitTheme';
import { Icon } from '../../kit/icons';
import { RowStatusPill, StatusIconStyles } from './RowStatusPill';

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

function looks(status: string) {
  const { container } = render(
    <MantineProvider theme={kitTheme}>
      <div id="kit">
        <StatusPill status={status} />
      </div>
      <div id="row">
        <RowStatusPill status={status} language="en" />
      </div>
    </MantineProvider>,
  );
  const side = (id: string) => {
    const pill = container.querySelector(`#${id} .ys-status-pill`)!;
    const styled = pill.querySelector('[style]')!.getAttribute('style')!;
    return {
      className: pill.className,
      icon: pill.querySelector('[data-icon]')!.getAttribute('data-icon'),
      color: /--mantine-color-(\w+)-light\b/.exec(styled)?.[1],
      text: pill.textContent,
    };
  };
  return { kit: side('kit'), row: side('row') };
}

describe('status pills', () => {
  it.each([
    ['draft', 'document', 'gray', 'Draft'],
    ['queued', 'clock', 'yellow', 'Queued'],
    ['claimed', 'refresh', 'blue', 'Claimed'],
    ['running', 'play', 'brand', 'Running'],
    ['succeeded', 'success', 'teal', 'Succeeded'],
    ['failed', 'error', 'red', 'Failed'],
    ['cancelled', 'cancel', 'gray', 'Cancelled'],
    ['paused', 'document', 'gray', 'paused'],
  ])('%s looks the same in the kit and in table rows: %s, %s, %j', (status, icon, color, text) => {
    const { kit, row } = looks(status);
    expect(kit).toEqual({ className: `ys-status-pill ys-status--${status}`, icon, color, text });
    expect(row).toEqual(kit);
  });
});

describe('status icons in table rows', () => {
  it('are one rule per icon, made once per page, each the shape of the kit icon', () => {
    render(
      <MantineProvider theme={kitTheme}>
        <StatusIconStyles />
        <StatusIconStyles />
      </MantineProvider>,
    );
    const styles = document.head.querySelectorAll('style#ys-row-pill-icons');
    expect(styles).toHaveLength(1);
    const rules = [
      ...styles[0]!.textContent!.matchAll(
        /\[data-icon="(\w+)"\]\{[^}]*?url\("data:image\/svg\+xml,([^"]+)"\)/g,
      ),
    ];
    const icons = ['document', 'clock', 'refresh', 'play', 'success', 'error', 'cancel'];
    expect(rules.map((rule) => rule[1]).sort()).toEqual([...icons].sort());
    for (const [, icon, data] of rules) {
      const { container } = render(<Icon name={icon as 'play'} size={24} />);
      const shape = (markup: string) =>
        [
          ...new DOMParser()
            .parseFromString(markup, 'image/svg+xml')
            .querySelectorAll('path, circle, rect, line'),
        ].map((part) => part.outerHTML.replace(/ xmlns="[^"]*"/, ''));
      expect(shape(decodeURIComponent(data!))).toEqual(shape(container.innerHTML));
      expect(shape(container.innerHTML).length).toBeGreaterThan(0);
    }
  });
});
