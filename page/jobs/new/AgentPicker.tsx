// The agent tiles of the new-job form: each enabled built-in agent, and the custom task for
// administrators.
import { Badge, Group, Radio, Stack, Text } from '@mantine/core';
import type { ReactNode } from 'react';
import { localizedText } from '../../i18n/localizedText';
import { useTexts } from '../../i18n/useTexts';
import type { BuiltinAgent } from '../../data/rows';
import { CUSTOM_AGENT } from './rules';
import { Icon } from '../../kit/icons';

const AGENT_ICONS: Record<string, ReactNode> = {
  talvor: <Icon name="product" size={24} />,
};
const DEFAULT_AGENT_ICON = <Icon name="shapes" size={24} />;

interface TileProps {
  id: string;
  value: string;
  icon: ReactNode;
  title: ReactNode;
  summary: string;
  checked: boolean;
  disabled: boolean;
}

function Tile({ id, value, icon, title, summary, checked, disabled }: TileProps) {
  return (
    <label className="ys-agent-tile" id={id} data-checked={checked}>
      <Radio
        value={value}
        disabled={disabled}
        aria-label={typeof title === 'string' ? title : value}
      />
      {icon}
      <Stack gap={2}>
        <Text fw={600} size="sm">
          {title}
        </Text>
        <Text size="xs" c="dimmed">
          {summary}
        </Text>
      </Stack>
    </label>
  );
}

export function AgentPicker({
  agents,
  selected,
  isAdmin,
  disabled,
  onSelect,
}: {
  agents: BuiltinAgent[];
  selected: string;
  isAdmin: boolean;
  disabled: boolean;
  onSelect: (agentId: string) => void;
}) {
  const { t, language } = useTexts();
  return (
    <Radio.Group
      label={t('newJob.chooseAgent')}
      value={selected}
      onChange={onSelect}
      mb="md"
      id="new-job-agent"
    >
      <div className="ys-agent-tiles" style={{ marginTop: 8 }}>
        {agents.map((agent) => (
          <Tile
            key={agent.id}
            id={`agent-tile-${agent.id}`}
            value={agent.id}
            icon={AGENT_ICONS[agent.id] ?? DEFAULT_AGENT_ICON}
            title={localizedText(agent.name, language) || agent.id}
            summary={localizedText(agent.summary, language)}
            checked={selected === agent.id}
            disabled={disabled}
          />
        ))}
        {isAdmin && (
          <Tile
            id="agent-tile-custom"
            value={CUSTOM_AGENT}
            icon={<Icon name="pen" size={24} />}
            title={
              <Group gap={6} component="span">
                {t('newJob.customAgent')}
                <Badge
                  size="xs"
                  variant="light"
                  color="gray"
                  leftSection={<Icon name="lock" size={10} />}
                >
                  {t('newJob.adminOnly')}
                </Badge>
              </Group>
            }
            summary={t('newJob.customAgentSummary')}
            checked={selected === CUSTOM_AGENT}
            disabled={disabled}
          />
        )}
      </div>
    </Radio.Group>
  );
}
