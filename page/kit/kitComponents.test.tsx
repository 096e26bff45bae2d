import { MantineProvider, Select } from '@mantine/core';
import { act, fireEvent, render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import type { ReactNode } from 'react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, i18n, initLocalisation } from '../i18n/i18n';
import { MarkdownBlock } from './MarkdownBlock';
import { installSelectFixup } from './selectFixup';

beforeAll(() => {
  initLocalisation();
});

const kit = (children: ReactNode) => <MantineProvider>{children}</MantineProvider>;

describe('MarkdownBlock', () => {
  afterEach(() => vi.restoreAllMocks());

  it('renders GFM, shows raw HTML as text and drops unsafe link targets', () => {
    const { container } = render(
      kit(
        <MarkdownBlock
          text={
            '| a | b |\n|---|---|\n| 1 | 2 |\n\n- [x] done\n\n~~old~~ <b>bold</b>\n\n[f](file:///etc/passwd) [w](https://example.com)'
          }
        />,
      ),
    );
    expect(container.querySelector('table')).not.toBeNull();
    expect(container.querySelector('input[type=checkbox]')).not.toBeNull();
    expect(container.querySelector('del')?.textContent).toBe('old');
    expect(container.querySelector('b')).toBeNull();
    expect(container.textContent).toContain('<b>bold</b>');
    expect(screen.getByText('f').getAttribute('href')).toBeNull();
    expect(screen.getByText('w').getAttribute('href')).toBe('https://example.com');
  });

  it('opens web links in a new tab without opener and ignores other clicks', () => {
    const open = vi.spyOn(window, 'open').mockImplementation(() => null);
    render(
      kit(<MarkdownBlock text={'[w](https://example.com/x) [m](mailto:a@b.c) [f](file:///x)'} />),
    );
    const click = (text: string) => fireEvent.click(screen.getByText(text));
    click('w');
    click('m');
    click('f');
    expect(open).toHaveBeenCalledTimes(1);
    expect(open).toHaveBeenCalledWith('https://example.com/x', '_blank', 'noopener,noreferrer');
    expect(window.location.href).not.toContain('example.com');
  });
});

describe('select fix-up', () => {
  it('makes selects pick-only, swallows typed keys and heads the list in the current language', async () => {
    await changeLanguage('zh-CN');
    const stop = installSelectFixup(document, (listener) => i18n.on('languageChanged', listener));
    render(
      kit(
        <>
          <Select data-testid="pick" data={['dark', 'light']} defaultValue="dark" />
          <Select data-testid="free" data-editable searchable data={['a', 'b']} />
        </>,
      ),
    );
    await act(async () => {
      await new Promise((r) => setTimeout(r, 0));
    });
    const pick = screen.getByTestId('pick') as HTMLInputElement;
    expect(pick.readOnly).toBe(true);
    const user = userEvent.setup();
    await user.click(pick);
    await user.keyboard('xyz{Backspace}');
    expect(pick.value).toBe('dark');
    await act(async () => {
      await new Promise((r) => setTimeout(r, 0));
    });
    expect(document.querySelector('.ys-select-header')?.textContent).toBe('请选择');
    await act(async () => {
      await changeLanguage('en');
    });
    expect(document.querySelector('.ys-select-header')?.textContent).toBe('Select an option');

    const free = screen.getByTestId('free') as HTMLInputElement;
    await user.click(free);
    await user.keyboard('a');
    expect(free.value).toBe('a');
    stop();
  });
});
