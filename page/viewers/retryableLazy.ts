// A lazily loaded component that can be loaded again after its module failed to load. React
// keeps a rejected import inside a lazy component for good, so a failed one is replaced here
// when a newer attempt asks for it (the viewer guard's Retry counts attempts); within the same
// attempt the failure stands. A loaded one is kept, so a module loads once.
import { lazy, type ComponentType, type LazyExoticComponent } from 'react';

export interface RetryableLazy<P> {
  get(attempt: number): LazyExoticComponent<ComponentType<P>>;
}

interface Built<P> {
  component: LazyExoticComponent<ComponentType<P>>;
  attempt: number;
  failed: boolean;
}

export function retryableLazy<P>(
  load: () => Promise<{ default: ComponentType<P> }>,
): RetryableLazy<P> {
  let current: Built<P> | null = null;
  return {
    get(attempt) {
      if (current && (!current.failed || current.attempt >= attempt)) return current.component;
      const built: Built<P> = {
        attempt,
        failed: false,
        component: lazy(() =>
          load().catch((error: unknown) => {
            built.failed = true;
            throw error;
          }),
        ),
      };
      current = built;
      return built.component;
    },
  };
}
