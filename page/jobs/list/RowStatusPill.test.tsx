import { MantineProvider } from '@mantine/core';
import { render } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { StatusPill } from '../../kit/StatusPill';
import { kitTheme } from '../../kit/theme/kitTheme';
import { RowStatusPill } from './RowStatusPill';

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
