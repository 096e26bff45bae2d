import { MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useParams } from 'react-router-dom';
import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { queryKeys } from '../../data/keys';
import { agentRow, jobRow } from '../../testing/rows';
import { JobTable } from './JobTable';

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

function Opened() {
  return <div id="opened">{useParams().id}</div>;
}

function renderTable() {
  const queryClient = new QueryClient();
  queryClient.setQueryData(queryKeys.builtinAgents(), [agentRow()]);
  const jobs = [
    jobRow({ id: 'custom-1', title: 'Custom', instructions: '## Goal\n* a **b**' }),
    jobRow({ id: 'agent-1', title: 'Agent job', builtin_agent: 'talvor', status: 'running' }),
    jobRow({ id: 'gone-1', title: 'Old agent', builtin_agent: 'retired' }),
  ];
  render(
    <QueryClientProvider client={queryClient}>
      <MantineProvider>
        <MemoryRouter initialEntries={['/jobs']}>
          <Routes>
            <Route path="/jobs" element={<JobTable jobs={jobs} />} />
            <Route path="/jobs/:id" element={<Opened />} />
          </Routes>
        </MemoryRouter>
      </MantineProvider>
    </QueryClientProvider>,
  );
}

describe('job table', () => {
  it('shows the excerpt or agent summary, the agent name, and the status pill', () => {
    renderTable();
    const custom = document.querySelector('#job-row-custom-1')!;
    expect(custom.querySelector('.ys-job-table__sub')!.textContent).toBe('Goal a b');
    expect(custom.querySelector('.ys-job-table__agent')!.textContent).toBe('Custom task');
    const agent = document.querySelector('#job-row-agent-1')!;
    expect(agent.querySelector('.ys-job-table__sub')!.textContent).toBe('Summary');
    expect(agent.querySelector('.ys-job-table__agent')!.textContent).toBe('Drawing to model');
    expect(agent.querySelector('.ys-status-pill.ys-status--running')!.textContent).toBe('Running');
    expect(document.querySelector('#job-row-gone-1 .ys-job-table__agent')!.textContent).toBe(
      'retired',
    );
  });

  it.each([
    ['click', (row: Element) => fireEvent.click(row.querySelector('td')!)],
    ['Enter', (row: Element) => fireEvent.keyDown(row, { key: 'Enter' })],
    ['Space', (row: Element) => fireEvent.keyDown(row, { key: ' ' })],
  ])('opens the job on %s', (_name, act) => {
    renderTable();
    const row = screen.getByRole('row', { name: 'Agent job' });
    expect(row).toHaveAttribute('tabindex', '0');
    act(row);
    expect(document.querySelector('#opened')!.textContent).toBe('agent-1');
  });
});
