// About: a striped list of what this page is and what it talks to.
import { Table } from '@mantine/core';
import { useTexts } from '../i18n/useTexts';
import { AGENT_PROTOCOL, BACKEND_HOST, DESIGN_SYSTEM, UI_VERSION } from './buildInfo';
import { SettingsPanel } from './SettingsPanel';

export function AboutPanel() {
  const { t } = useTexts();
  const rows: [string, string, string][] = [
    ['settings-about-version', t('settings.appVersion'), UI_VERSION],
    ['settings-about-backend', t('settings.backend'), BACKEND_HOST],
    ['settings-about-protocol', t('settings.agentProtocol'), AGENT_PROTOCOL],
    ['settings-about-design', t('settings.designSystem'), DESIGN_SYSTEM],
  ];
  return (
    <SettingsPanel id="settings-about" title={t('settings.about')}>
      <Table striped className="ys-settings-about">
        <Table.Tbody>
          {rows.map(([id, label, value]) => (
            <Table.Tr key={id}>
              <Table.Th scope="row">{label}</Table.Th>
              <Table.Td id={id}>{value}</Table.Td>
            </Table.Tr>
          ))}
        </Table.Tbody>
      </Table>
    </SettingsPanel>
  );
}
