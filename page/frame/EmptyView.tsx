import { PageContainer } from './PageContainer';
import type { ViewName } from './views';

/** The page container of a view that has no content yet. */
export function EmptyView({ name }: { name: ViewName }) {
  return (
    <PageContainer>
      <div data-view={name} />
    </PageContainer>
  );
}
