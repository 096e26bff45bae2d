// The sign-in screen's failures and hints, against a real backend client whose transport answers
// the invitation check and the sign-up as the test says.
import { MantineProvider } from '@mantine/core';
import { createClient, type SupabaseClient } from '@supabase/supabase-js';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { changeLanguage, initLocalisation } from '../../../i18n/i18n';
import { SignInScreen } from './SignInScreen';

const shared = vi.hoisted(() => ({ client: null as SupabaseClient | null }));
vi.mock('../../../data/client', async (original) => ({
  ...(await original<typeof import('../../../data/client')>()),
  backend: () => shared.client,
}));

type SignUpAnswer = 'unreachable' | { status: number; body: object };

function backendAnswering(signUp: SignUpAnswer): SupabaseClient {
  const transport = async (input: RequestInfo | URL): Promise<Response> => {
    const path = new URL(input instanceof Request ? input.url : String(input)).pathname;
    if (path === '/rest/v1/rpc/invitation_valid') return Response.json(true);
    if (path !== '/auth/v1/signup') return new Response(null, { status: 404 });
    if (signUp === 'unreachable') throw new TypeError('Failed to fetch');
    return Response.json(signUp.body, { status: signUp.status });
  };
  return createClient('http://backend.test', 'test-key', {
    auth: { persistSession: false, autoRefreshToken: false },
    global: { fetch: transport },
  });
}

function showScreen() {
  render(
    <QueryClientProvider client={new QueryClient()}>
      <MantineProvider>
        <SignInScreen />
      </MantineProvider>
    </QueryClientProvider>,
  );
}

const field = (id: string) => document.getElementById(id) as HTMLInputElement;
const type = (id: string, value: string) => fireEvent.change(field(id), { target: { value } });

async function signUpWith(answer: SignUpAnswer) {
  shared.client = backendAnswering(answer);
  showScreen();
  fireEvent.click(document.getElementById('auth-to-sign-up')!);
  type('auth-invite-code', 'abc123');
  type('auth-email', 'new@example.com');
  type('auth-password', 'secret-password');
  fireEvent.click(document.getElementById('auth-submit-btn')!);
  return screen.findByText((_, element) => element?.id === 'auth-error');
}

beforeAll(() => initLocalisation());
afterEach(() => changeLanguage('en'));

describe('sign-up failures', () => {
  it.each([
    [
      'a refusal of the service',
      { status: 400, body: { code: 400, error_code: 'signup_refused', msg: 'code used up' } },
      'en' as const,
      'Sign-up failed; check that the invitation code is still valid',
      'code used up',
    ],
    [
      'an unreachable server',
      'unreachable' as const,
      'zh-CN' as const,
      '无法连接服务器。请检查网络连接后重试。',
      'Failed to fetch',
    ],
  ])('lead with a plain sentence for %s, the technical text only as details', async (...row) => {
    const [, answer, language, plain, details] = row;
    await changeLanguage(language);
    const bar = await signUpWith(answer);
    expect(bar.querySelector('.ys-error-text')).toHaveTextContent(new RegExp(`^${plain}$`));
    expect(bar.querySelector('.ys-error-details')?.textContent).toContain(details);
    expect(bar.querySelector('.ys-error-text')?.textContent).not.toContain(details);
  });
});

describe('the form', () => {
  it('says why the submit button is disabled, until both fields are filled', async () => {
    shared.client = backendAnswering('unreachable');
    showScreen();
    const submit = document.getElementById('auth-submit-btn')!;
    expect(submit).toBeDisabled();
    const hint = document.getElementById(submit.getAttribute('aria-describedby')!);
    expect(hint).toHaveTextContent('Enter your email and password to continue.');
    type('auth-email', 'a@example.com');
    expect(submit).toBeDisabled();
    type('auth-password', 'x');
    expect(submit).toBeEnabled();
    expect(submit).not.toHaveAttribute('aria-describedby');
    expect(hint).not.toBeInTheDocument();
  });

  it('gives the display name an example in the language of the page', async () => {
    await changeLanguage('zh-CN');
    shared.client = backendAnswering('unreachable');
    showScreen();
    fireEvent.click(document.getElementById('auth-to-sign-up')!);
    expect(field('auth-display-name').placeholder).toBe('例如：李华');
  });
});
