// The signed-out screen: a hero panel beside the sign-in / sign-up form.
import {
  Alert,
  Anchor,
  Button,
  Card,
  Group,
  PasswordInput,
  Stack,
  Text,
  TextInput,
  Title,
} from '@mantine/core';
import { useLayoutEffect, useState, type FormEvent } from 'react';
import { InvitationInvalid, useSignIn, useSignUp } from '../../../data/auth';
import type { KindTexts } from '../../../i18n/errorDescription';
import { ErrorText } from '../../../kit/LoadStates';
import { toggleLanguage } from '../../../i18n/i18n';
import { nextLanguage, OWN_NAMES } from '../../../i18n/languages';
import { useTexts } from '../../../i18n/useTexts';
import { Icon } from '../../../kit/icons';
import { firstScreenInput, takeOverFirstScreen, type SignInMode } from './firstScreen';
import { HeroPanel } from './HeroPanel';

/**
 * Takes the place of the document's own copy of this screen in the commit that first draws
 * this one, with what was typed there. Fields are read again here: typing may have gone on
 * between the render and this commit.
 */
function useFirstScreenTakeOver(setEmail: (v: string) => void, setPassword: (v: string) => void) {
  useLayoutEffect(() => {
    const input = firstScreenInput();
    if (!input) return;
    setEmail(input.email);
    setPassword(input.password);
    takeOverFirstScreen();
    if (input.languageToggled) void toggleLanguage();
  }, [setEmail, setPassword]);
}

/**
 * A sign-up the service turns down (a code used up since the check, an address already
 * registered) says so; one that never got an answer says what any other request would.
 */
function signUpRefusal(text: string): KindTexts {
  return { other: text, server: text, forbidden: text };
}

const CREDENTIALS_HINT_ID = 'auth-submit-hint';

export function SignInScreen() {
  const { t, language } = useTexts();
  const [carried] = useState(firstScreenInput);
  const [mode, setMode] = useState<SignInMode>(carried?.mode ?? 'sign-in');
  const [inviteCode, setInviteCode] = useState('');
  const [displayName, setDisplayName] = useState('');
  const [email, setEmail] = useState(carried?.email ?? '');
  const [password, setPassword] = useState(carried?.password ?? '');
  // A text of the screen's own, or a failure of the service to be described.
  const [error, setError] = useState<unknown>(null);
  // Whether that failure was a refused sign-up, which reads differently from a refused sign-in.
  const [signUpRefused, setSignUpRefused] = useState(false);
  const [notice, setNotice] = useState<string | null>(null);
  const signIn = useSignIn();
  const signUp = useSignUp();
  const busy = signIn.isPending || signUp.isPending;
  useFirstScreenTakeOver(setEmail, setPassword);

  const switchMode = (next: SignInMode) => {
    setMode(next);
    setError(null);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setError(null);
    setSignUpRefused(false);
    setNotice(null);
    if (!email.trim() || !password) return;
    if (mode === 'sign-in') {
      try {
        await signIn.mutateAsync({ email, password });
      } catch (failure) {
        setError(failure);
      }
      return;
    }
    if (!inviteCode.trim()) return;
    try {
      const result = await signUp.mutateAsync({ email, password, displayName, inviteCode });
      if (!result.session) {
        setNotice(t('auth.checkEmail'));
        setMode('sign-in');
      }
    } catch (failure) {
      const invalidCode = failure instanceof InvitationInvalid;
      setError(invalidCode ? t('auth.inviteInvalid') : failure);
      setSignUpRefused(!invalidCode);
    }
  };

  const signingUp = mode === 'sign-up';
  const missingCredentials = !email || !password;
  return (
    <div className="ys-signin" id="signin-screen">
      <HeroPanel />
      <section className="ys-signin__form-panel">
        <Button
          id="auth-lang-btn"
          className="ys-signin__lang"
          variant="subtle"
          size="xs"
          leftSection={<Icon name="globe" size={16} />}
          title="Switch Language"
          onClick={() => void toggleLanguage()}
        >
          {OWN_NAMES[nextLanguage(language)]}
        </Button>
        <Card className="ys-signin__card" withBorder padding="xl" radius="sm">
          <Stack gap="md">
            <div>
              <Title order={2} className="ys-signin__title">
                {t(signingUp ? 'auth.signUpTitle' : 'auth.welcome')}
              </Title>
              <Text c="dimmed" size="sm">
                {t(signingUp ? 'app.tagline' : 'auth.welcomeSub')}
              </Text>
            </div>
            {error !== null && (
              <Alert
                id="auth-error"
                color="red"
                variant="light"
                withCloseButton
                onClose={() => setError(null)}
              >
                {typeof error === 'string' ? (
                  error
                ) : (
                  <ErrorText
                    error={error}
                    ownTexts={signUpRefused ? signUpRefusal(t('auth.signUpFailed')) : undefined}
                  />
                )}
              </Alert>
            )}
            {notice && (
              <Alert
                id="auth-notice"
                color="teal"
                variant="light"
                withCloseButton
                onClose={() => setNotice(null)}
              >
                {notice}
              </Alert>
            )}
            <form onSubmit={(event) => void submit(event)} noValidate>
              <Stack gap="sm">
                {signingUp && (
                  <>
                    <TextInput
                      id="auth-invite-code"
                      label={t('auth.inviteCode')}
                      placeholder={t('auth.inviteCodePlaceholder')}
                      required
                      value={inviteCode}
                      onChange={(e) => setInviteCode(e.currentTarget.value)}
                      disabled={busy}
                    />
                    <TextInput
                      id="auth-display-name"
                      label={t('auth.displayName')}
                      placeholder={t('auth.displayNamePlaceholder')}
                      value={displayName}
                      onChange={(e) => setDisplayName(e.currentTarget.value)}
                      disabled={busy}
                    />
                  </>
                )}
                <TextInput
                  id="auth-email"
                  // The screen is there to take an address: typing can start at once. Taking
                  // over the document's screen, the focus stays where the user had it there.
                  autoFocus={!carried}
                  type="email"
                  label={t('auth.email')}
                  placeholder="you@example.com"
                  autoComplete="email"
                  required
                  value={email}
                  onChange={(e) => setEmail(e.currentTarget.value)}
                  disabled={busy}
                />
                <PasswordInput
                  id="auth-password"
                  label={t('auth.password')}
                  placeholder="••••••••"
                  autoComplete={signingUp ? 'new-password' : 'current-password'}
                  required
                  value={password}
                  onChange={(e) => setPassword(e.currentTarget.value)}
                  disabled={busy}
                />
                <Button
                  id="auth-submit-btn"
                  type="submit"
                  fullWidth
                  loading={busy}
                  disabled={busy || missingCredentials}
                  aria-describedby={missingCredentials ? CREDENTIALS_HINT_ID : undefined}
                  mt="xs"
                >
                  {t(signingUp ? 'auth.createAccount' : 'auth.signIn')}
                </Button>
                {missingCredentials && (
                  // A disabled button says why.
                  <Text size="xs" c="dimmed" ta="center" id={CREDENTIALS_HINT_ID}>
                    {t('auth.needsCredentials')}
                  </Text>
                )}
              </Stack>
            </form>
            <Group gap={6} justify="center" className="ys-signin__switch">
              <Text size="sm" c="dimmed">
                {t(signingUp ? 'auth.haveAccount' : 'auth.noAccount')}
              </Text>
              <Anchor
                component="button"
                type="button"
                size="sm"
                id={signingUp ? 'auth-to-sign-in' : 'auth-to-sign-up'}
                onClick={() => switchMode(signingUp ? 'sign-in' : 'sign-up')}
              >
                {t(signingUp ? 'auth.signIn' : 'auth.signUp')}
              </Anchor>
            </Group>
          </Stack>
        </Card>
      </section>
    </div>
  );
}
