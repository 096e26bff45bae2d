// The technical text of a failure, for support: a small line under the plain sentence, cut
// anywhere rather than widening its box, and whole in its tooltip.
import { Text } from '@mantine/core';
import { useTexts } from '../i18n/useTexts';

export function ErrorDetails({ details }: { details: string }) {
  const { t } = useTexts();
  return (
    <Text
      size="xs"
      c="dimmed"
      ff="monospace"
      className="ys-error-details"
      style={{ overflowWrap: 'anywhere' }}
      title={`${t('common.errorDetails')}: ${details}`}
    >
      {details}
    </Text>
  );
}
