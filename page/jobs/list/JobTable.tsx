// The job table shared by the dashboard and the job list.
import { memo, type KeyboardEvent, type MouseEvent, type PointerEvent } from 'react';
import { useNavigate } from 'react-router-dom';
import { formatDateTime, formatDuration, formatRelative } from '../../i18n/format';
import { localizedText } from '../../i18n/localizedText';
import { useTexts } from '../../i18n/useTexts';
import { useBuiltinAgentLookup } from '../../workers';
import type { BuiltinAgent } from '../../data/rows';
import type { Job } from '../../data/rows';
import { instructionsExcerpt } from './excerpt';
import { RowStatusPill, StatusIconStyles } from './RowStatusPill';
import './jobList.css';

interface RowProps {
  job: Job;
  agent: BuiltinAgent | undefined;
  language: string;
  customLabel: string;
}

function agentName(
  job: Job,
  agent: BuiltinAgent | undefined,
  customLabel: string,
  language: string,
) {
  if (!job.builtin_agent) return customLabel;
  return localizedText(agent?.name, language) || job.builtin_agent;
}

// Rows carry no handlers of their own: the table body handles clicks, keys and hovers for all
// of them (a list holds up to 500 rows, and per-row handlers showed in mounting time).
const JobRow = memo(function JobRow({ job, agent, language, customLabel }: RowProps) {
  const sub = job.builtin_agent
    ? localizedText(agent?.summary, language)
    : instructionsExcerpt(job.instructions);
  return (
    <tr
      id={`job-row-${job.id}`}
      className="ys-job-table__row"
      tabIndex={0}
      aria-label={job.title}
      data-job-id={job.id}
    >
      <td>
        <div className="ys-job-table__title">{job.title}</div>
        {sub && <div className="ys-job-table__sub">{sub}</div>}
      </td>
      <td>
        <RowStatusPill status={job.status} language={language} />
      </td>
      <td className="ys-job-table__agent ys-job-table__ellipsis">
        {agentName(job, agent, customLabel, language)}
      </td>
      <td className="ys-job-table__time" data-created={job.created_at}>
        {formatRelative(job.created_at)}
      </td>
      <td className="ys-job-table__duration ys-job-table__time">
        {formatDuration(job.started_at, job.finished_at)}
      </td>
    </tr>
  );
});

function rowJobId(target: EventTarget): string | undefined {
  return (target as Element).closest<HTMLElement>('tr[data-job-id]')?.dataset.jobId;
}

/** The full date as hover title, formatted when the pointer first arrives over the cell. */
function showFullDate(event: PointerEvent<HTMLElement>) {
  const cell = (event.target as Element).closest<HTMLElement>('td[data-created]');
  if (cell && !cell.title) cell.title = formatDateTime(cell.dataset.created);
}

export function JobTable({ jobs }: { jobs: readonly Job[] }) {
  const { t, language } = useTexts();
  const navigate = useNavigate();
  const agents = useBuiltinAgentLookup();
  const customLabel = t('newJob.customAgent');
  const onClick = (event: MouseEvent<HTMLElement>) => {
    const jobId = rowJobId(event.target);
    if (jobId) navigate(`/jobs/${jobId}`);
  };
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    if (event.key !== 'Enter' && event.key !== ' ') return;
    const row = event.target as HTMLElement;
    if (!row.matches('tr[data-job-id]')) return;
    event.preventDefault();
    navigate(`/jobs/${row.dataset.jobId}`);
  };
  // Plain table elements with the page's own styles: the list holds up to 500 rows, and the
  // kit's per-cell components cost several times more to mount.
  return (
    <div className="ys-job-table-frame">
      <table className="ys-job-table">
        <caption className="ys-job-table__icons">
          <StatusIconStyles />
        </caption>
        <colgroup>
          <col />
          <col style={{ width: 120 }} />
          <col className="ys-job-table__agent" style={{ width: 140 }} />
          <col style={{ width: 120 }} />
          <col style={{ width: 88 }} />
        </colgroup>
        <thead>
          <tr>
            <th>{t('jobs.colTitle')}</th>
            <th>{t('jobs.colStatus')}</th>
            <th className="ys-job-table__agent">{t('jobs.colAgent')}</th>
            <th>{t('jobs.colCreated')}</th>
            <th>{t('jobs.colDuration')}</th>
          </tr>
        </thead>
        <tbody onClick={onClick} onKeyDown={onKeyDown} onPointerOver={showFullDate}>
          {jobs.map((job) => (
            <JobRow
              key={job.id}
              job={job}
              agent={job.builtin_agent ? agents.get(job.builtin_agent) : undefined}
              language={language}
              customLabel={customLabel}
            />
          ))}
        </tbody>
      </table>
    </div>
  );
}
