import { currentLanguage } from './i18n';

export type PerLanguageText = Partial<Record<string, string>> | null | undefined;

/** Picks the text for the current language from an object keyed by language code. */
export function localizedText(
  texts: PerLanguageText,
  language: string = currentLanguage(),
): string {
  if (!texts) return '';
  const preferred = language.startsWith('zh') ? texts['zh-CN'] : texts['en'];
  if (preferred) return preferred;
  if (texts['zh-CN']) return texts['zh-CN'];
  const first = Object.values(texts).find((v) => typeof v === 'string');
  return first ?? '';
}
