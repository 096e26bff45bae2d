// Hours, minutes and seconds of an event, with one formatter per language: building an Intl
// formatter costs far more than using one, and a timeline formats thousands of times.
import { currentLanguage } from '../../i18n/i18n';

const formatters = new Map<string, Intl.DateTimeFormat>();

export function eventTimeOfDay(value: string | null | undefined): string {
  if (!value) return '—';
  const date = new Date(value);
  if (Number.isNaN(date.getTime())) return '—';
  const language = currentLanguage();
  let format = formatters.get(language);
  if (!format) {
    format = new Intl.DateTimeFormat(language, {
      hour: '2-digit',
      minute: '2-digit',
      second: '2-digit',
      hourCycle: 'h23',
    });
    formatters.set(language, format);
  }
  return format.format(date);
}
