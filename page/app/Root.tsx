// Providers every view relies on, in their fixed order.
import { QueryClientProvider } from '@tanstack/react-query';
import { Provider as StoreProvider } from 'jotai';
import { StrictMode, useLayoutEffect } from 'react';
import { App } from './App';
import { ErrorBoundary } from './ErrorBoundary';
import { KitProvider } from './KitProvider';
import { queryClient, store } from './queryClient';

/** Takes the document's own boot screen away in the commit that draws the first screen. */
function useSplashRemoval() {
  useLayoutEffect(() => {
    document.getElementById('boot-splash')?.remove();
  }, []);
}

export function Root() {
  useSplashRemoval();
  return (
    <StrictMode>
      <StoreProvider store={store}>
        <QueryClientProvider client={queryClient}>
          <KitProvider>
            <ErrorBoundary>
              <App />
            </ErrorBoundary>
          </KitProvider>
        </QueryClientProvider>
      </StoreProvider>
    </StrictMode>
  );
}
