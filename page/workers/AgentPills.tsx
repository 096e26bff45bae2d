// The built-in agents a worker can run, six at a time unless expanded.
import { Badge, Button, Group, Text } from '@mantine/core';
import { useState } from 'react';
import { localizedText } from '../i18n/localizedText';
import { useTexts } from '../i18n/useTexts';
import type { BuiltinAgent } from '../data/rows';

export const VISIBLE_AGENTS = 6;

export function AgentPills({
  workerId,
  agentIds,
  lookup,
}: {
  workerId: string;
  agentIds: string[];
  lookup: Map<string, BuiltinAgent>;
}) {
  const { t, language } = useTexts();
  const [expanded, setExpanded] = useState(false);
  const overflow = agentIds.length - VISIBLE_AGENTS;
  const shown = expanded ? agentIds : agentIds.slice(0, VISIBLE_AGENTS);
  return (
    <div id={`worker-agents-${workerId}`} className="ys-worker-agents">
      <Text size="sm" fw={500} mb={4}>
        {t('workers.builtinAgentsCount', { count: agentIds.length })}
      </Text>
      <Group gap={6}>
        {shown.map((id, index) => (
          <Badge key={`${id}-${index}`} variant="outline" color="gray" className="ys-agent-pill">
            {localizedText(lookup.get(id)?.name, language) || id}
          </Badge>
        ))}
        {overflow > 0 && (
          <Button
            size="compact-xs"
            variant="subtle"
            className="ys-agent-pills__more"
            aria-expanded={expanded}
            aria-label={expanded ? undefined : t('workers.showAll', { count: agentIds.length })}
            onClick={() => setExpanded((value) => !value)}
          >
            {expanded ? t('workers.showLess') : `+${overflow}`}
          </Button>
        )}
      </Group>
    </div>
  );
}
