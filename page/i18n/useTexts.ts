import { useTranslation } from 'react-i18next';
import { i18n, type TextValues } from './i18n';

/**
 * Texts for components: re-renders the caller whenever the language changes.
 * `t` looks a key up; `language` is the current code.
 */
export function useTexts(): { t: (key: string, values?: TextValues) => string; language: string } {
  const { t, i18n: instance } = useTranslation(undefined, { i18n });
  return {
    t: (key, values) => t(key, values ?? {}),
    language: instance.language,
  };
}
