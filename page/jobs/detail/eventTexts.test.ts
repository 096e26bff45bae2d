import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, hasText, initLocalisation, t } from '../../i18n/i18n';
import { eventKindLabel, eventRowText, jobErrorText } from './eventTexts';
import { event, job } from './testing/events';

const texts = { t, exists: hasText };

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

describe('event texts', () => {
  it.each([
    [event('status', 'running'), 'Status changed to “Running”'],
    [event('status', 'paused'), 'Status changed to “paused”'],
    [
      event('log', 'raw', { code: 'permission', outcome: 'allow_once', tool: 'Bash' }),
      'Answered a permission request (allowed once): Bash',
    ],
    [
      event('log', 'raw', { code: 'permission', outcome: 'shrug', tool: 'Bash' }),
      'Answered a permission request (shrug): Bash',
    ],
    [event('progress', 'raw', { code: 'effort_set', effort: 'high' }), 'Thinking effort: High'],
    [event('progress', 'raw', { code: 'effort_set', effort: 'ultra' }), 'Thinking effort: ultra'],
    [event('log', 'kept as sent', { code: 'no_such_code' }), 'kept as sent'],
    [event('log', 'plain', { code: 42 }), 'plain'],
    [event('log', null), ''],
  ])('shows %j as %j', (row, text) => {
    expect(eventRowText(row, texts)).toBe(text);
  });

  it('labels known kinds by their text and unknown kinds by their raw name', () => {
    expect(eventKindLabel('tool_call', texts)).toBe('Tool call');
    expect(eventKindLabel('telemetry', texts)).toBe('telemetry');
  });
});

describe('job error text', () => {
  const failed = job({ status: 'failed', error: 'worker crashed: exit 3' });

  it('prefers the newest coded error event with a known code', () => {
    const events = [
      event('error', 'x', { code: 'no_step_output' }),
      event('error', 'y', { code: 'freecad_unavailable' }),
      event('error', 'uncoded'),
    ];
    expect(jobErrorText(failed, events, texts)).toBe(
      'FreeCAD could not be started on the worker. Contact your administrator.',
    );
  });

  it('interpolates the code text with the payload', () => {
    const events = [event('error', null, { code: 'archive_unreadable', name: 'a.zip' })];
    expect(jobErrorText(failed, events, texts)).toContain('Could not unpack a.zip.');
  });

  it('falls back to the error column when the newest coded event has an unknown code', () => {
    const events = [
      event('error', null, { code: 'freecad_unavailable' }),
      event('error', null, { code: 'brand_new_code' }),
    ];
    expect(jobErrorText(failed, events, texts)).toBe('worker crashed: exit 3');
    expect(jobErrorText(failed, [], texts)).toBe('worker crashed: exit 3');
  });
});
