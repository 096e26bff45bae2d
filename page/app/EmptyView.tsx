import { PageContainer } from '../kit/PageContainer';

/** The page container of a view that has no content yet. */
export function EmptyView({ name }: { name: string }) {
  return (
    <PageContainer>
      <div data-view={name} />
    </PageContainer>
  );
}
