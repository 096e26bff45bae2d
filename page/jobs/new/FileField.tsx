// The files of a new job: a drop zone and the list of chosen files.
import { ActionIcon, Group, Input, Stack, Text } from '@mantine/core';
import { Dropzone } from '@mantine/dropzone';
import '@mantine/dropzone/styles.css';
import { Icon } from '../../kit/icons';
import { formatBytes } from '../../i18n/format';
import { useTexts } from '../../i18n/useTexts';
import type { BuiltinAgent } from '../../data/rows';

export function FileField({
  agent,
  files,
  disabled,
  onAdd,
  onRemove,
}: {
  agent: BuiltinAgent | null;
  files: File[];
  disabled: boolean;
  onAdd: (files: File[]) => void;
  onRemove: (index: number) => void;
}) {
  const { t } = useTexts();
  const extensions = agent?.input_extensions ?? [];
  return (
    <Input.Wrapper
      id="new-job-artifacts"
      label={t(agent ? 'newJob.drawings' : 'newJob.artifacts')}
      withAsterisk={!!agent}
      description={
        agent
          ? t('newJob.acceptedTypes', { types: extensions.join(' ') })
          : t('newJob.artifactsHelp')
      }
      inputWrapperOrder={['label', 'input', 'description']}
    >
      <Dropzone
        onDrop={onAdd}
        multiple
        disabled={disabled}
        // Only a hint for the file dialog; what is accepted is decided after the pick, so
        // that refused files can be named.
        accept={agent ? { 'application/octet-stream': extensions } : undefined}
        onReject={(rejections) => onAdd(rejections.map((rejection) => rejection.file))}
        my={6}
        id="new-job-dropzone"
      >
        <Stack align="center" gap={4} py="md">
          <Text size="sm">{t('newJob.selectFiles')}</Text>
          <Text size="xs" c="dimmed" td="underline">
            {t('newJob.uploadButton')}
          </Text>
        </Stack>
      </Dropzone>
      <Stack gap={4} className="ys-file-list" id="new-job-file-list">
        {files.map((file, index) => (
          <Group
            key={`${file.name}-${index}`}
            gap="xs"
            wrap="nowrap"
            className="ys-file-list__item"
          >
            <Icon name="document" size={16} />
            <Text size="sm" className="ys-file-list__name">
              {file.name}
            </Text>
            <Text size="xs" c="dimmed">
              {formatBytes(file.size)}
            </Text>
            <ActionIcon
              id={`remove-file-${index}`}
              variant="subtle"
              size="sm"
              title={t('newJob.remove')}
              aria-label={t('newJob.remove')}
              disabled={disabled}
              onClick={() => onRemove(index)}
            >
              <Icon name="close" size={14} />
            </ActionIcon>
          </Group>
        ))}
      </Stack>
    </Input.Wrapper>
  );
}
