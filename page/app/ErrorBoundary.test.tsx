import { MantineProvider } from '@mantine/core';
import { render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import { ErrorBoundary } from './ErrorBoundary';

function Crashing({ error }: { error: unknown }): never {
  throw error;
}

beforeAll(() => initLocalisation());
afterEach(() => changeLanguage('en'));

describe('the crash screen', () => {
  it.each([
    [
      'a fault of the page',
      new TypeError("Cannot read properties of undefined (reading 'map')"),
      '页面遇到了无法自行恢复的错误。请重新加载；如果再次出现，请把详细信息提供给技术支持。',
    ],
    [
      'a part of the page that could not be fetched',
      new TypeError('Failed to fetch dynamically imported module: ./assets/view.js'),
      '无法连接服务器。请检查网络连接后重试。',
    ],
  ])('leads with a plain sentence for %s, the engine text only as details', async (...row) => {
    const [, error, plain] = row;
    await changeLanguage('zh-CN');
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    render(
      <MantineProvider>
        <ErrorBoundary>
          <Crashing error={error} />
        </ErrorBoundary>
      </MantineProvider>,
    );
    const panel = screen.getByRole('alert');
    expect(panel.querySelector('h3')).toHaveTextContent('出错了');
    expect(panel.querySelector('.ys-error-text')).toHaveTextContent(new RegExp(`^${plain}$`));
    expect(panel.querySelector('.ys-error-details')).toHaveTextContent(error.message);
    expect(screen.getByRole('button')).toHaveTextContent('重新加载');
  });
});
