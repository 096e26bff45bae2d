// The route table of the signed-in screen. Every route is a child of the frame layout.
import { Suspense, type ComponentType } from 'react';
import { Navigate, Route, Routes } from 'react-router-dom';
import { Frame } from './frame/Frame';
import { ViewLoading } from '../kit/LoadStates';
import { PageContainer } from '../kit/PageContainer';
import { VIEWS } from './views';

function View({ component: Component }: { component: ComponentType }) {
  return (
    <Suspense
      fallback={
        <PageContainer className="ys-view-loading">
          <ViewLoading />
        </PageContainer>
      }
    >
      <Component />
    </Suspense>
  );
}

export function AppRoutes() {
  return (
    <Routes>
      <Route element={<Frame />}>
        <Route index element={<View component={VIEWS.dashboard} />} />
        <Route path="dashboard" element={<Navigate to="/" replace />} />
        <Route path="jobs" element={<View component={VIEWS.jobs} />} />
        <Route path="jobs/new" element={<View component={VIEWS.newJob} />} />
        <Route path="jobs/:id" element={<View component={VIEWS.jobDetail} />} />
        <Route path="workers" element={<View component={VIEWS.workers} />} />
        <Route path="settings" element={<View component={VIEWS.settings} />} />
        <Route path="*" element={<Navigate to="/" replace />} />
      </Route>
    </Routes>
  );
}
