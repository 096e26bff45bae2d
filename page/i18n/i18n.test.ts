import { beforeAll, beforeEach, describe, expect, it } from 'vitest';
import { changeLanguage, hasText, i18n, initLocalisation, t, toggleLanguage, tOr } from './i18n';
import { LOCALE_STORAGE_KEY, nextLanguage } from './languages';
import { localizedText } from './localizedText';
import { en } from './locales/en';
import { zhCN } from './locales/zh-CN';

type Tree = { [key: string]: string | Tree };

function leafKeys(tree: Tree, prefix = ''): string[] {
  return Object.entries(tree).flatMap(([name, value]) =>
    typeof value === 'string' ? [prefix + name] : leafKeys(value, `${prefix}${name}.`),
  );
}

function leafTexts(tree: Tree, prefix = ''): Record<string, string> {
  return Object.fromEntries(
    Object.entries(tree).flatMap(([name, value]) =>
      typeof value === 'string'
        ? [[prefix + name, value]]
        : Object.entries(leafTexts(value, `${prefix}${name}.`)),
    ),
  );
}

function placeholders(text: string): string[] {
  return [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1] ?? '').sort();
}

describe('text tables', () => {
  const zhKeys = leafKeys(zhCN as unknown as Tree);
  const enKeys = leafKeys(en as unknown as Tree);

  it('hold the same 403 keys in 19 groups in both languages', () => {
    expect(enKeys.sort()).toEqual([...zhKeys].sort());
    expect(zhKeys).toHaveLength(403);
    expect(Object.keys(zhCN)).toHaveLength(19);
    expect(new Set(zhKeys.map((k) => k.split('.')[0])).size).toBe(19);
  });

  it('have no empty text and the same placeholders in both languages', () => {
    const zhTexts = leafTexts(zhCN as unknown as Tree);
    const enTexts = leafTexts(en as unknown as Tree);
    for (const key of zhKeys) {
      expect(zhTexts[key], key).not.toBe('');
      expect(enTexts[key], key).not.toBe('');
      expect(placeholders(enTexts[key] ?? ''), key).toEqual(placeholders(zhTexts[key] ?? ''));
    }
  });
});

describe('localisation', () => {
  // What the page looked like right after start, with an unknown language stored beforehand.
  let atStart: { stored: string | null; language: string; lang: string };

  beforeAll(() => {
    localStorage.setItem(LOCALE_STORAGE_KEY, 'fr');
    initLocalisation();
    atStart = {
      stored: localStorage.getItem(LOCALE_STORAGE_KEY),
      language: i18n.language,
      lang: document.documentElement.lang,
    };
  });
  beforeEach(async () => {
    await changeLanguage('zh-CN');
  });

  it('starts in Chinese for an unknown stored code and rewrites it only at the next change', async () => {
    expect(atStart).toEqual({ stored: 'fr', language: 'zh-CN', lang: 'zh-CN' });
    await changeLanguage('zh-CN');
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('zh-CN');
  });

  it('sets lang and title on every change and stores the plain code', async () => {
    await toggleLanguage();
    expect(document.documentElement.lang).toBe('en');
    expect(document.title).toBe('VELK Corvane');
    expect(localStorage.getItem(LOCALE_STORAGE_KEY)).toBe('en');
    await toggleLanguage();
    expect(document.documentElement.lang).toBe('zh-CN');
    expect(document.title).toBe('VELK 启澜');
  });

  it('fills placeholders without escaping', async () => {
    await changeLanguage('en');
    expect(t('event.codes.output_too_large', { name: '<b>a&b</b>.step' })).toBe(
      'Skipped <b>a&b</b>.step: larger than 50 MB',
    );
  });

  it('falls back to Chinese for a key missing in English', async () => {
    i18n.addResource('zh-CN', 'translation', 'common.onlyChinese', '仅中文');
    await changeLanguage('en');
    expect(t('common.onlyChinese')).toBe('仅中文');
    i18n.removeResourceBundle('zh-CN', 'translation');
    i18n.addResourceBundle('zh-CN', 'translation', zhCN);
  });

  it('tells known keys from data and falls back to raw values', async () => {
    await changeLanguage('en');
    expect(hasText('status.running')).toBe(true);
    expect(hasText('status.paused')).toBe(false);
    expect(tOr('status.running', 'running')).toBe('Running');
    expect(tOr('status.paused', 'paused')).toBe('paused');
  });

  it.each([
    ['zh-CN', 'en'],
    ['zh', 'en'],
    ['zh-TW', 'en'],
    ['en', 'zh-CN'],
    ['en-US', 'zh-CN'],
    ['fr', 'zh-CN'],
  ])('toggles from %s to %s', (from, to) => {
    expect(nextLanguage(from)).toBe(to);
  });
});

describe('localizedText', () => {
  it.each([
    [{ 'zh-CN': '中', en: 'E' }, 'zh-CN', '中'],
    [{ 'zh-CN': '中', en: 'E' }, 'en', 'E'],
    [{ 'zh-CN': '中' }, 'en', '中'],
    [{ en: 'E' }, 'zh-CN', 'E'],
    [{ ja: 'J' }, 'en', 'J'],
    [{}, 'en', ''],
    [null, 'en', ''],
    [undefined, 'zh-CN', ''],
  ])('picks from %j in %s', (texts, language, expected) => {
    expect(localizedText(texts, language)).toBe(expected);
  });
});
