// Where the views plug into the frame. Each route renders the component registered here, loaded
// on first use.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

export type ViewName = 'dashboard' | 'jobs' | 'newJob' | 'jobDetail' | 'workers' | 'settings';

export const VIEWS: Record<ViewName, LazyExoticComponent<ComponentType>> = {
  dashboard: lazy(() => import('../jobs/list/DashboardView')),
  jobs: lazy(() => import('../jobs/list/JobListView')),
  newJob: lazy(() => import('../jobs/new/NewJobView')),
  jobDetail: lazy(() => import('../jobs/detail/JobDetailView')),
  workers: lazy(() => import('../workers/WorkersView')),
  settings: lazy(() => import('./SettingsRoute')),
};
