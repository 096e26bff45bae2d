// Texts shown for timeline events. Codes sent by workers are looked up under `event.codes`;
// an unknown kind, status or code falls back to the raw data, never to an empty text.
import type { Job, JobEvent, JobEventPayload } from '../../data/rows';
import type { TextLookup } from './texts';

function textCode(payload: JobEventPayload | null): string | null {
  const code = payload?.code;
  return typeof code === 'string' && code !== '' ? code : null;
}

/** The payload as placeholder values, with the permission outcome and effort level as texts. */
function interpolationValues(
  payload: JobEventPayload,
  code: string,
  texts: TextLookup,
): Record<string, unknown> {
  const values: Record<string, unknown> = { ...payload };
  const outcome = payload.outcome;
  if (code === 'permission' && typeof outcome === 'string') {
    const key = `event.permission.${outcome}`;
    if (texts.exists(key)) values.outcome = texts.t(key);
  }
  const effort = payload.effort;
  if (typeof effort === 'string') {
    const key = `effort.${effort}`;
    if (texts.exists(key)) values.effort = texts.t(key);
  }
  return values;
}

export function eventRowText(event: JobEvent, texts: TextLookup): string {
  if (event.kind === 'status') {
    const raw = event.message ?? '';
    const key = `status.${raw}`;
    const status = raw !== '' && texts.exists(key) ? texts.t(key) : raw;
    return texts.t('event.statusChanged', { status });
  }
  const code = textCode(event.payload);
  if (code !== null && event.payload && texts.exists(`event.codes.${code}`)) {
    return texts.t(`event.codes.${code}`, interpolationValues(event.payload, code, texts));
  }
  return event.message ?? '';
}

/** The label of an event kind: its text, or the raw kind when the tables do not know it. */
export function eventKindLabel(kind: string, texts: TextLookup): string {
  const key = `event.${kind}`;
  return kind !== '' && texts.exists(key) ? texts.t(key) : kind;
}

/**
 * Why a job failed: the newest coded `error` event when its code has a text, else the job's
 * own `error` column.
 */
export function jobErrorText(
  job: Pick<Job, 'error'>,
  events: readonly JobEvent[],
  texts: TextLookup,
): string | null {
  for (let i = events.length - 1; i >= 0; i -= 1) {
    const event = events[i];
    if (!event || event.kind !== 'error') continue;
    const code = textCode(event.payload);
    if (code === null) continue;
    const key = `event.codes.${code}`;
    if (texts.exists(key)) return texts.t(key, { ...event.payload });
    break;
  }
  return job.error;
}
