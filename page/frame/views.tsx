// Where the views plug into the frame. Each route renders the component registered here;
// a view that is not built yet is an empty page container, so building it means replacing
// one lazy import below.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

export type ViewName = 'dashboard' | 'jobs' | 'newJob' | 'jobDetail' | 'workers' | 'settings';

const empty = (name: ViewName) => () =>
  import('./EmptyView').then((m) => ({ default: () => <m.EmptyView name={name} /> }));

export const VIEWS: Record<ViewName, LazyExoticComponent<ComponentType>> = {
  dashboard: lazy(empty('dashboard')),
  jobs: lazy(empty('jobs')),
  newJob: lazy(empty('newJob')),
  jobDetail: lazy(empty('jobDetail')),
  workers: lazy(empty('workers')),
  settings: lazy(empty('settings')),
};
