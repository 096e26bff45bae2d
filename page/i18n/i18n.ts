// Text look-up for the whole page, on one i18next instance with both tables loaded up front
// (they are small, and a synchronous start keeps the first paint in the right language).
import i18next, { type i18n as I18n } from 'i18next';
import { initReactI18next } from 'react-i18next';
import { en } from './locales/en';
import { zhCN } from './locales/zh-CN';
import {
  DEFAULT_LANGUAGE,
  LOCALE_STORAGE_KEY,
  nextLanguage,
  storedLanguage,
  type Language,
} from './languages';

export type TextValues = Record<string, unknown>;

export const i18n: I18n = i18next.createInstance();

function safeStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

function reflectLanguageOnDocument(language: string): void {
  document.documentElement.lang = language;
  document.title = i18n.t('app.fullName');
}

/** Starts localisation in the stored language and keeps the document's lang and title in step. */
export function initLocalisation(): I18n {
  if (i18n.isInitialized) return i18n;
  void i18n.use(initReactI18next).init({
    resources: { 'zh-CN': { translation: zhCN }, en: { translation: en } },
    lng: storedLanguage(safeStorage()),
    fallbackLng: DEFAULT_LANGUAGE,
    supportedLngs: ['zh-CN', 'en'],
    initAsync: false,
    returnNull: false,
    returnEmptyString: true,
    // Texts go into the page as text nodes, never as markup, so values need no escaping.
    interpolation: { escapeValue: false },
  });
  // Init announces its start language as a change too. The listener joins only afterwards, so
  // the start language is reflected without being stored: an unknown stored value stays until
  // the user really changes the language.
  reflectLanguageOnDocument(i18n.language);
  i18n.on('languageChanged', (language) => {
    reflectLanguageOnDocument(language);
    try {
      safeStorage()?.setItem(LOCALE_STORAGE_KEY, language);
    } catch {
      // Storage may be full or blocked; the language still changes for this page.
    }
  });
  return i18n;
}

export function currentLanguage(): string {
  return i18n.language ?? DEFAULT_LANGUAGE;
}

export async function changeLanguage(language: Language): Promise<void> {
  await i18n.changeLanguage(language);
}

export async function toggleLanguage(): Promise<Language> {
  const target = nextLanguage(currentLanguage());
  await changeLanguage(target);
  return target;
}

/** The text of `key` in the current language (Chinese when the key is missing there). */
export function t(key: string, values?: TextValues): string {
  return i18n.t(key, values ?? {});
}

/** Whether `key` names a text (used to choose between a known text and raw data). */
export function hasText(key: string): boolean {
  return i18n.exists(key);
}

/** Look-up with a fallback text for keys built from data (statuses, event kinds, codes). */
export function tOr(key: string, fallback: string, values?: TextValues): string {
  return hasText(key) ? t(key, values) : fallback;
}
