import { MantineProvider } from '@mantine/core';
import { QueryClient, QueryClientProvider } from '@tanstack/react-query';
import { render } from '@testing-library/react';
import { beforeAll, describe, expect, it } from 'vitest';
import { changeLanguage, initLocalisation } from '../../i18n/i18n';
import type { JobArtifact } from '../../data/rows';
import type { PartLoad } from '../../kit/loadPhase';
import { OutputsCard } from './SideColumn';
import { job } from './testing/events';

const file = (id: string, name: string): JobArtifact => ({
  id,
  job_id: 'job-1',
  kind: 'output',
  name,
  storage_path: `job-1/output/${id}`,
  mime_type: null,
  size_bytes: 1536,
  created_at: '2025-03-01T10:00:00Z',
});

const ready: PartLoad = { phase: 'ready', error: null, retry: () => {} };

function renderOutputs(
  outputs: JobArtifact[],
  status: 'running' | 'succeeded' = 'succeeded',
  filesLoad = ready,
) {
  return render(
    <QueryClientProvider client={new QueryClient()}>
      <MantineProvider>
        <OutputsCard
          job={job({ status })}
          outputs={outputs}
          filesLoad={filesLoad}
          onOpen={() => {}}
          onBrowse={() => {}}
        />
      </MantineProvider>
    </QueryClientProvider>,
  );
}

beforeAll(async () => {
  initLocalisation();
  await changeLanguage('en');
});

describe('outputs card', () => {
  it('offers download-all only for more than one output', () => {
    expect(
      renderOutputs([file('a', 'a.md')]).container.querySelector('#download-all-outputs'),
    ).toBeNull();
    const two = renderOutputs([file('a', 'a.md'), file('b', 'b.md')]);
    expect(two.container.querySelector('#download-all-outputs')?.textContent).toBe('Download all');
  });

  it('gives each row the actions its name allows', () => {
    const { container } = renderOutputs([
      file('m', 'Model.STP'),
      file('z', 'drawings.tar.gz'),
      file('p', 'photo.png'),
    ]);
    const ids = [...container.querySelectorAll('button[id]')].map((button) => button.id).sort();
    expect(ids).toEqual(
      [
        'browse-z',
        'download-all-outputs',
        'download-m',
        'download-p',
        'download-z',
        'view-m',
      ].sort(),
    );
    expect(container.querySelector('#view-m')?.getAttribute('aria-label')).toBe('View Model.STP');
    expect(container.textContent).toContain('1.5 KB · ');
  });

  it('says outputs are pending while the job runs, and none after', () => {
    expect(renderOutputs([], 'running').container.textContent).toContain(
      'Output files appear here when the job finishes',
    );
    expect(renderOutputs([]).container.textContent).toContain('No outputs yet');
  });

  it('neither counts nor calls the outputs missing until the files have loaded', () => {
    const loading = renderOutputs([], 'succeeded', { ...ready, phase: 'loading' }).container;
    expect(loading.querySelector('h4')?.textContent).toBe('Outputs');
    expect(loading.querySelector('[aria-busy="true"]')).not.toBeNull();
    expect(loading.textContent).not.toContain('No outputs yet');

    let retried = 0;
    const failed = renderOutputs([], 'succeeded', {
      phase: 'failed',
      error: new Error('network down'),
      retry: () => (retried += 1),
    }).container;
    expect(failed.querySelector('h4')?.textContent).toBe('Outputs');
    expect(failed.querySelector('[role="alert"]')?.textContent).toContain('network down');
    expect(failed.textContent).not.toContain('No outputs yet');
    failed.querySelector<HTMLButtonElement>('[role="alert"] button')!.click();
    expect(retried).toBe(1);

    expect(renderOutputs([]).container.querySelector('h4')?.textContent).toBe('Outputs (0)');
  });
});
