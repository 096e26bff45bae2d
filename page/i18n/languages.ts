// The page's two languages. Chinese is the default and the fallback for missing texts.
export const LANGUAGES = ['zh-CN', 'en'] as const;
export type Language = (typeof LANGUAGES)[number];

export const DEFAULT_LANGUAGE: Language = 'zh-CN';

// Stored as the plain code (not JSON) so that it stays readable to anyone inspecting storage.
export const LOCALE_STORAGE_KEY = 'corvane-locale';

export const OWN_NAMES: Record<Language, string> = { 'zh-CN': '简体中文', en: 'English' };

export function isLanguage(value: unknown): value is Language {
  return typeof value === 'string' && (LANGUAGES as readonly string[]).includes(value);
}

/** The language the page starts in: the stored choice when it is one we speak. */
export function storedLanguage(storage: Pick<Storage, 'getItem'> | undefined): Language {
  try {
    const value = storage?.getItem(LOCALE_STORAGE_KEY);
    return isLanguage(value) ? value : DEFAULT_LANGUAGE;
  } catch {
    return DEFAULT_LANGUAGE;
  }
}

/** The target of the language toggles: any Chinese variant goes to English, all else to Chinese. */
export function nextLanguage(current: string): Language {
  return current.startsWith('zh') ? 'en' : 'zh-CN';
}
