// How each job status looks, in one table: the status pill that every view shows, and the rail
// icon and tone of a status change on the job timeline. The two columns differ for claimed and
// the finished statuses: the pill shows the state a job is in, the rail the step its run took.
// An unknown status looks like a draft in both.
import type { JobStatus } from '../data/rows';
import type { IconName } from './icons';
import type { PillVariant } from './pillVariants';

/** The timeline's tones are the pill variants without info, which no step uses. */
export type TimelineTone = Exclude<PillVariant, 'info'>;

export interface StatusAppearance {
  pill: { variant: PillVariant; icon: IconName };
  timeline: { tone: TimelineTone; icon: IconName };
}

export const STATUS_APPEARANCE: Record<JobStatus, StatusAppearance> = {
  draft: {
    pill: { variant: 'neutral', icon: 'document' },
    timeline: { tone: 'neutral', icon: 'document' },
  },
  queued: {
    pill: { variant: 'warning', icon: 'clock' },
    timeline: { tone: 'warning', icon: 'clock' },
  },
  claimed: {
    pill: { variant: 'info', icon: 'refresh' },
    timeline: { tone: 'primary', icon: 'play' },
  },
  running: {
    pill: { variant: 'primary', icon: 'play' },
    timeline: { tone: 'primary', icon: 'play' },
  },
  succeeded: {
    pill: { variant: 'success', icon: 'success' },
    timeline: { tone: 'success', icon: 'check' },
  },
  failed: {
    pill: { variant: 'alarm', icon: 'error' },
    timeline: { tone: 'alarm', icon: 'close' },
  },
  cancelled: {
    pill: { variant: 'neutral', icon: 'cancel' },
    timeline: { tone: 'neutral', icon: 'close' },
  },
};

export function statusAppearance(status: string): StatusAppearance {
  return Object.hasOwn(STATUS_APPEARANCE, status)
    ? STATUS_APPEARANCE[status as JobStatus]
    : STATUS_APPEARANCE.draft;
}
