// Values the job detail view derives from a job and its artifacts.
import { isFinishedStatus } from '../../data/jobStatus';
import type { Job, JobArtifact } from '../../data/rows';

export interface JobFiles {
  inputs: JobArtifact[];
  outputs: JobArtifact[];
}

export function splitArtifacts(artifacts: readonly JobArtifact[]): JobFiles {
  return {
    inputs: artifacts.filter((artifact) => artifact.kind === 'input'),
    outputs: artifacts.filter((artifact) => artifact.kind === 'output'),
  };
}

export function jobHasResult(job: Job, outputs: readonly JobArtifact[]): boolean {
  return Boolean(job.result_summary) || Boolean(job.error) || outputs.length > 0;
}

export function mayRerun(job: Job, isAdmin: boolean): boolean {
  return isFinishedStatus(job.status) && (job.builtin_agent !== null || isAdmin);
}

export function priorityLabelKey(priority: number): string {
  if (priority > 0) return 'newJob.priorityHigh';
  if (priority < 0) return 'newJob.priorityLow';
  return 'newJob.priorityNormal';
}

export type FixedTab = 'result' | 'timeline' | 'instructions';

export function defaultTab(job: Job, outputs: readonly JobArtifact[]): FixedTab {
  return isFinishedStatus(job.status) && jobHasResult(job, outputs) ? 'result' : 'timeline';
}

/** The fixed tabs the bar shows for a job, in order. */
export function fixedTabs(job: Job): FixedTab[] {
  const tabs: FixedTab[] = [];
  if (isFinishedStatus(job.status)) tabs.push('result');
  tabs.push('timeline');
  if (job.builtin_agent === null) tabs.push('instructions');
  return tabs;
}

/**
 * The tab on screen: the selected one while it still exists, otherwise the default tab.
 * `openFileTabs` holds the `file:` keys of the viewer tabs shown for this job.
 */
export function effectiveTab(
  selected: string | null,
  job: Job,
  outputs: readonly JobArtifact[],
  openFileTabs: ReadonlySet<string>,
): string {
  if (selected !== null) {
    if (selected.startsWith('file:')) {
      if (openFileTabs.has(selected)) return selected;
    } else if ((fixedTabs(job) as string[]).includes(selected)) {
      return selected;
    }
  }
  return defaultTab(job, outputs);
}
