import { MantineProvider } from '@mantine/core';
import type { Session } from '@supabase/supabase-js';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { fireEvent, render, screen } from '@testing-library/react';
import { createStore, Provider } from 'jotai';
import { MemoryRouter } from 'react-router-dom';
import { beforeAll, describe, expect, it } from 'vitest';
import { sessionAtom } from '../../data/session';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import { queryKeys } from '../../data/keys';
import type { CreateJobInput } from '../api';
import { agentRow } from '../../testing/rows';
import { NewJobView } from './NewJobView';

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

function renderForm(path: string, role: string | null) {
  const queryClient = new QueryClient({ defaultOptions: { mutations: { retry: false } } });
  queryClient.setQueryData(queryKeys.builtinAgents(), [
    agentRow({ id: 'talvor', default_effort: 'high' }),
  ]);
  queryClient.setQueryData(queryKeys.workers(), []);
  const store = createStore();
  store.set(sessionAtom, {
    user: { id: 'u1', app_metadata: role ? { role } : {} },
  } as unknown as Session);
  render(
    <Provider store={store}>
      <QueryClientProvider client={queryClient}>
        <MantineProvider>
          <MemoryRouter initialEntries={[path]}>
            <NewJobView />
          </MemoryRouter>
        </MantineProvider>
      </QueryClientProvider>
    </Provider>,
  );
  const sent = () =>
    queryClient
      .getMutationCache()
      .getAll()
      .map((mutation) => mutation.state.variables as CreateJobInput);
  return { sent };
}

const ctrlEnter = (target: Element) => fireEvent.keyDown(target, { key: 'Enter', ctrlKey: true });

describe('new-job form', () => {
  it('gives a non-administrator asking for a custom task the first built-in agent', () => {
    renderForm('/jobs/new?agent=custom', null);
    expect(document.querySelector('#agent-tile-custom')).toBeNull();
    expect(document.querySelector('#new-job-instructions')).toBeNull();
    expect(screen.getByText('Drawings')).toBeInTheDocument();
  });

  it('sends on Ctrl+Enter only when the form may be sent, and then as a submission', () => {
    const { sent } = renderForm('/jobs/new?agent=custom', 'admin');
    const title = document.querySelector('#new-job-title')!;
    fireEvent.change(title, { target: { value: '  Quarterly numbers ' } });
    ctrlEnter(title);
    expect(sent()).toEqual([]);

    const instructions = document.querySelector('#new-job-instructions')!;
    fireEvent.change(instructions, { target: { value: ' Sum them up ' } });
    ctrlEnter(instructions);
    expect(sent()).toHaveLength(1);
    expect(sent()[0]).toMatchObject({
      title: 'Quarterly numbers',
      instructions: 'Sum them up',
      submit: true,
      builtinAgent: null,
      engine: null,
      targetWorkerId: null,
      options: {},
      priority: 0,
    });
  });

  it("sends an agent job with any worker carrying the agent's default effort and the report language", async () => {
    const { sent } = renderForm('/jobs/new', 'admin');
    const input = document.querySelector('#new-job-dropzone input[type=file]')!;
    const drawing = new File(['0\nEOF\n'], `${'d'.repeat(250)}.dxf`);
    fireEvent.change(input, { target: { files: [drawing] } });
    await screen.findByText(drawing.name);
    expect(document.querySelector('#new-job-effort')).toBeNull();
    fireEvent.click(document.querySelector('#new-job-submit-btn')!);
    const [job] = sent();
    expect(job).toMatchObject({
      builtinAgent: 'talvor',
      instructions: '',
      options: { effort: 'high', locale: 'en' },
      submit: true,
    });
    expect(job!.title).toHaveLength(200);
    expect(job!.title.startsWith('Drawing to model · ddd')).toBe(true);
  });
});
