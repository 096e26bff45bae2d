// The views that load data, each with the failure it shows when its data cannot be had, the
// Retry that shows with it and what must never show in its place (an empty state or a form).

/** A view, what it shows when it failed, and what it must never show instead. */
export interface ViewCase {
  path: () => string;
  failed: string;
  retry: string;
  never: string[];
}

export const loadingViews = (jobId: () => string): [string, ViewCase][] => [
  [
    'dashboard',
    {
      path: () => '/',
      failed: '#dash-load-failed',
      retry: '#dash-retry-btn',
      never: ['#dash-empty'],
    },
  ],
  [
    'job list',
    {
      path: () => '/jobs',
      failed: '#jobs-load-failed',
      retry: '#jobs-retry-btn',
      never: ['#jobs-empty'],
    },
  ],
  [
    'job detail',
    {
      path: () => `/jobs/${jobId()}`,
      failed: '#job-load-failed',
      retry: '#job-retry-btn',
      never: ['.ys-job-not-found'],
    },
  ],
  [
    'workers',
    {
      path: () => '/workers',
      failed: '#workers-load-failed',
      retry: '#workers-retry-btn',
      never: ['#workers-empty'],
    },
  ],
  [
    'new job',
    {
      path: () => '/jobs/new',
      failed: '#new-job-load-failed',
      retry: '#new-job-retry-btn',
      never: ['#new-job-form', '#new-job-no-agents'],
    },
  ],
  [
    "settings' display name",
    {
      path: () => '/settings',
      failed: '#settings-profile-load-failed',
      retry: '#settings-profile-retry-btn',
      never: ['#settings-display-name-input'],
    },
  ],
  [
    "settings' invitation codes",
    {
      path: () => '/settings',
      failed: '#invites-load-failed',
      retry: '#invites-retry-btn',
      never: ['#invite-list-empty', '#invite-list'],
    },
  ],
];
