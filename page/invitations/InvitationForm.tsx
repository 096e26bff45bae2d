// The creation form: note, uses and validity, then "Create code". The values stay after a
// failed creation; a success clears the note and copies the new code.
import { Button, Select, TextInput } from '@mantine/core';
import { useState } from 'react';
import { useTexts } from '../i18n/useTexts';
import { showErrorToast } from '../kit/toasts';
import {
  NOTE_MAX_LENGTH,
  USES_CHOICES,
  VALIDITY_CHOICES,
  type UsesChoice,
  type ValidityChoice,
} from './api';
import { copyInvitationCode } from './copyCode';
import { useCreateInvitation } from './queries';

const NEVER = 'never';
const DEFAULT_USES: UsesChoice = 1;
const DEFAULT_VALIDITY: ValidityChoice = 7;

/** A select's value as a choice; an empty or unknown value is the default. */
export function usesFromValue(value: string | null): UsesChoice {
  return USES_CHOICES.find((n) => String(n) === value) ?? DEFAULT_USES;
}

export function validityFromValue(value: string | null): ValidityChoice {
  if (value === NEVER) return null;
  return VALIDITY_CHOICES.find((n) => n !== null && String(n) === value) ?? DEFAULT_VALIDITY;
}

/** What the note field keeps of a typed or pasted value. */
export const clipNote = (value: string) => value.slice(0, NOTE_MAX_LENGTH);

export function InvitationForm() {
  const { t } = useTexts();
  const create = useCreateInvitation();
  const [note, setNote] = useState('');
  const [uses, setUses] = useState<string | null>(String(DEFAULT_USES));
  const [validity, setValidity] = useState<string | null>(String(DEFAULT_VALIDITY));

  const submit = () => {
    create.mutate(
      { note, maxUses: usesFromValue(uses), validDays: validityFromValue(validity) },
      {
        onSuccess: (code) => {
          setNote('');
          void copyInvitationCode(code);
        },
        onError: (error) => showErrorToast(error),
      },
    );
  };

  return (
    <div className="ys-invite-form">
      <TextInput
        className="ys-invite-form__note"
        id="invite-note"
        label={t('invites.note')}
        placeholder={t('invites.notePlaceholder')}
        value={note}
        onChange={(event) => setNote(clipNote(event.currentTarget.value))}
      />
      <Select
        id="invite-uses"
        label={t('invites.uses')}
        value={uses}
        onChange={setUses}
        allowDeselect={false}
        data={USES_CHOICES.map((n) => ({
          value: String(n),
          label: t('invites.usesN', { count: n }),
        }))}
      />
      <Select
        id="invite-validity"
        label={t('invites.validity')}
        value={validity}
        onChange={setValidity}
        allowDeselect={false}
        data={VALIDITY_CHOICES.map((days) =>
          days === null
            ? { value: NEVER, label: t('invites.never') }
            : { value: String(days), label: t('invites.days', { count: days }) },
        )}
      />
      <Button id="invite-create" loading={create.isPending} onClick={submit}>
        {t('invites.create')}
      </Button>
    </div>
  );
}
