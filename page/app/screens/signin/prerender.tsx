// The sign-in screen as static markup, rendered at build time for the host document: the same
// components as the live screen, in each look the document may have to show before the page's
// script runs. Runs in Node (no document), so localisation is started here without one.
import { MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { renderToString } from 'react-dom/server';
import { initReactI18next } from 'react-i18next';
import { i18n } from '../../../i18n/i18n';
import { DEFAULT_LANGUAGE, LANGUAGES, type Language } from '../../../i18n/languages';
import { en } from '../../../i18n/locales/en';
import { zhCN } from '../../../i18n/locales/zh-CN';
import type { WindowChrome } from '../../../shell/bridge';
import type { ColorScheme } from '../../../kit/themeChoice';
import { kitTheme } from '../../../kit/theme/kitTheme';
import { readableCssVariables } from '../../../kit/theme/readableColors';
import { CaptionControls } from '../../frame/CaptionControls';
import { DragStrip } from '../../frame/DragStrip';
import { SignInScreen } from './SignInScreen';

export interface SignInVariant {
  language: Language;
  scheme: ColorScheme;
  chrome: WindowChrome;
  /** The screen with the window's own controls, as the page draws them when signed out. */
  html: string;
}

const SCHEMES: readonly ColorScheme[] = ['dark', 'light'];
const CHROMES: readonly WindowChrome[] = ['browser', 'frameless'];

async function startLocalisation(): Promise<void> {
  if (i18n.isInitialized) return;
  await i18n.use(initReactI18next).init({
    resources: { 'zh-CN': { translation: zhCN }, en: { translation: en } },
    lng: DEFAULT_LANGUAGE,
    fallbackLng: DEFAULT_LANGUAGE,
    initAsync: false,
    interpolation: { escapeValue: false },
  });
}

function renderVariant(scheme: ColorScheme, chrome: WindowChrome): string {
  return renderToString(
    <QueryClientProvider client={new QueryClient()}>
      <MantineProvider
        theme={kitTheme}
        cssVariablesResolver={readableCssVariables}
        forceColorScheme={scheme}
        defaultColorScheme={scheme}
      >
        <DragStrip chrome={chrome} />
        <SignInScreen />
        <CaptionControls chrome={chrome} />
      </MantineProvider>
    </QueryClientProvider>,
  );
}

/** Every combination of language, colour scheme and window chrome, rendered. */
export async function renderSignInVariants(): Promise<SignInVariant[]> {
  await startLocalisation();
  const variants: SignInVariant[] = [];
  for (const language of LANGUAGES) {
    await i18n.changeLanguage(language);
    for (const scheme of SCHEMES) {
      for (const chrome of CHROMES) {
        variants.push({ language, scheme, chrome, html: renderVariant(scheme, chrome) });
      }
    }
  }
  return variants;
}
