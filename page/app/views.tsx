// Where the views plug into the frame. Each route renders the component registered here;
// a view that is not built yet is an empty page container, so building it means replacing
// one lazy import below.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

export type ViewName = 'dashboard' | 'jobs' | 'newJob' | 'jobDetail' | 'workers' | 'settings';

const empty = (name: ViewName) => () =>
  import('./EmptyView').then((m) => ({ default: () => <m.EmptyView name={name} /> }));

export const VIEWS: Record<ViewName, LazyExoticComponent<ComponentType>> = {
  dashboard: lazy(() => import('../jobs/list/DashboardView')),
  jobs: lazy(() => import('../jobs/list/JobListView')),
  newJob: lazy(() => import('../jobs/new/NewJobView')),
  jobDetail: lazy(() => import('../jobs/detail/JobDetailView')),
  workers: lazy(() => import('../workers/WorkersView')),
  settings: lazy(empty('settings')),
};
