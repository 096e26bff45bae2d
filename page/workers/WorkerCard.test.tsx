import { MantineProvider } from '@mantine/core';
import { fireEvent, render, screen, within } from '@testing-library/react';
import type { ReactNode } from 'react';
import { MemoryRouter } from 'react-router-dom';
import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, initLocalisation } from '../i18n/i18n';
import { agentRow, workerRow } from '../testing/rows';
import { AgentPills } from './AgentPills';
import { EngineUsagePanel } from './EngineUsagePanel';
import { WorkerCard } from './WorkerCard';

const kit = (children: ReactNode) =>
  render(
    <MantineProvider>
      <MemoryRouter>{children}</MemoryRouter>
    </MantineProvider>,
  );

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

describe('EngineUsagePanel in rows mode', () => {
  const worker = workerRow({
    id: 'w1',
    engines: ['codex', 'claude-code'],
    engine_status: {
      codex: { subscription: { kind: 'none' } },
      'claude-code': {
        subscription: { kind: 'max', label: 'Max' },
        limits: [
          { id: 'five_hour', used_percent: 40 },
          { id: 'weekly', used_percent: 85 },
          { id: 'weekly_model', model: 'Opus', used_percent: 130 },
        ],
        checked_at: new Date().toISOString(),
      },
    },
  });

  it('puts logged-in engines first and summarises a closed row by its top limit', () => {
    const { container } = kit(<EngineUsagePanel worker={worker} mode="rows" />);
    const rows = [...container.querySelectorAll('.ys-engine-row')].map((el) => el.id);
    expect(rows).toEqual(['worker-usage-w1-claude-code', 'worker-usage-w1-codex']);
    const claude = container.querySelector('#worker-usage-w1-claude-code')!;
    expect(claude.textContent).toContain('Weekly limit (Opus): 130% used');
    expect(within(claude as HTMLElement).getByRole('button')).toHaveAttribute(
      'aria-expanded',
      'false',
    );
    expect(container.querySelector('#worker-usage-w1-codex')!.textContent).toContain('Logged out');
  });

  it('opens into one full bar per limit, coloured by usage, with the percent', () => {
    const { container } = kit(<EngineUsagePanel worker={worker} mode="rows" />);
    const toggle = within(
      container.querySelector('#worker-usage-w1-claude-code') as HTMLElement,
    ).getByRole('button');
    fireEvent.click(toggle);
    expect(toggle).toHaveAttribute('aria-expanded', 'true');
    const details = container.querySelector('#worker-usage-w1-claude-code-details')!;
    expect(toggle).toHaveAttribute('aria-controls', details.id);
    const levels = [...details.querySelectorAll('[data-level]')].map((el) =>
      el.getAttribute('data-level'),
    );
    expect(levels).toEqual(['default', 'warning', 'error']);
    expect(details.textContent).toContain('130%');
    expect(details.textContent).toContain('5-hour limit');
  });

  it('starts open when the worker has a single engine and shows the account to administrators', () => {
    const single = workerRow({
      id: 'w2',
      engines: ['claude-code'],
      engine_status: { 'claude-code': { subscription: { kind: 'pro', label: 'Pro' } } },
    });
    const accounts = {
      'w2:claude-code': {
        worker_id: 'w2',
        engine: 'claude-code',
        email: 'ops@example.com',
        organization: 'Ops',
      },
    };
    const { container } = kit(<EngineUsagePanel worker={single} mode="rows" accounts={accounts} />);
    const details = container.querySelector('#worker-usage-w2-claude-code-details')!;
    expect(details.textContent).toContain('ops@example.com · Ops');
    expect(details.textContent).toContain('This engine does not report usage limits');
  });
});

describe('AgentPills', () => {
  const ids = (n: number) => Array.from({ length: n }, (_, i) => `agent-${i}`);
  const lookup = new Map([['agent-0', agentRow({ id: 'agent-0' })]]);

  it('shows six pills and "+2" for eight agents, expanding to all and back', () => {
    kit(<AgentPills workerId="w" agentIds={ids(8)} lookup={lookup} />);
    expect(screen.getAllByText(/^agent-\d$|Drawing to model/)).toHaveLength(6);
    expect(screen.getByText('Drawing to model')).toBeInTheDocument();
    const more = screen.getByRole('button', { name: 'Show all 8' });
    expect(more).toHaveTextContent('+2');
    expect(more).toHaveAttribute('aria-expanded', 'false');
    fireEvent.click(more);
    expect(screen.getAllByText(/^agent-\d$|Drawing to model/)).toHaveLength(8);
    fireEvent.click(screen.getByRole('button', { name: 'Show less' }));
    expect(screen.getAllByText(/^agent-\d$|Drawing to model/)).toHaveLength(6);
  });

  it('has no button for exactly six agents', () => {
    kit(<AgentPills workerId="w" agentIds={ids(6)} lookup={lookup} />);
    expect(screen.queryByRole('button')).toBeNull();
  });
});

describe('WorkerCard', () => {
  it('lists version, platform and a link to the current job, dimmed when offline', () => {
    const worker = workerRow({
      id: 'w3',
      name: 'Box',
      version: null,
      capabilities: { os: 'macos', arch: 'aarch64' },
      current_job_id: '1234567890abcdef',
    });
    const { container } = kit(<WorkerCard worker={worker} status="offline" agents={new Map()} />);
    const card = container.querySelector('#worker-card-w3')!;
    expect(card).toHaveClass('ys-worker-card--offline');
    expect(card.textContent).toContain('Offline');
    expect(card.textContent).toContain('macOS · arm64');
    expect(card.textContent).toContain('None configured');
    expect(screen.getByRole('button', { name: '12345678…' })).toBeInTheDocument();
    expect(within(card as HTMLElement).getByText('—')).toBeInTheDocument();
  });
});
