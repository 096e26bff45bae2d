// Where the views plug into the frame. Each route renders the component registered here;
// a view that is not built yet is an empty page container, so building it means replacing
// one lazy import below.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';
import { PageContainer } from '../kit/PageContainer';

export type ViewName = 'dashboard' | 'jobs' | 'newJob' | 'jobDetail' | 'workers' | 'settings';

// Until the Settings view exists, /settings shows the version & updates card on its own.
const updatesOnly = () =>
  import('../updates').then((updates) => ({
    default: () => (
      <PageContainer>
        <div data-view="settings" />
        <updates.UpdatesSection />
      </PageContainer>
    ),
  }));

export const VIEWS: Record<ViewName, LazyExoticComponent<ComponentType>> = {
  dashboard: lazy(() => import('../jobs/list/DashboardView')),
  jobs: lazy(() => import('../jobs/list/JobListView')),
  newJob: lazy(() => import('../jobs/new/NewJobView')),
  jobDetail: lazy(() => import('../jobs/detail/JobDetailView')),
  workers: lazy(() => import('../workers/WorkersView')),
  settings: lazy(updatesOnly),
};
