// Providers every view relies on, in their fixed order.
import { QueryClientProvider } from '@tanstack/react-query';
import { Provider as StoreProvider } from 'jotai';
import { StrictMode } from 'react';
import { App } from './App';
import { ErrorBoundary } from './ErrorBoundary';
import { KitProvider } from './KitProvider';
import { queryClient, store } from './queryClient';

export function Root() {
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
