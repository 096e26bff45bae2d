// The UI kit's providers, following the scheme that theme application chose. Toasts and dialogs
// are not needed for the first screen and load after it.
import { MantineProvider, type MantineColorSchemeManager } from '@mantine/core';
import { useAtomValue } from 'jotai';
import { Suspense, type ReactNode } from 'react';
import { colorSchemeAtom } from '../kit/theme/applyTheme';
import { kitTheme } from '../kit/theme/kitTheme';
import { readableCssVariables } from '../kit/theme/readableColors';
import { lazyAfterPaint } from './afterPaint';

const KitOverlays = lazyAfterPaint(() => import('./KitOverlays'));

// The scheme is ours to store (corvane-theme); the kit must not keep a copy of its own.
const noStorage: MantineColorSchemeManager = {
  get: (fallback) => fallback,
  set: () => undefined,
  subscribe: () => undefined,
  unsubscribe: () => undefined,
  clear: () => undefined,
};

export function KitProvider({ children }: { children: ReactNode }) {
  const scheme = useAtomValue(colorSchemeAtom);
  return (
    <MantineProvider
      theme={kitTheme}
      cssVariablesResolver={readableCssVariables}
      forceColorScheme={scheme}
      defaultColorScheme={scheme}
      colorSchemeManager={noStorage}
    >
      {children}
      <Suspense fallback={null}>
        <KitOverlays />
      </Suspense>
    </MantineProvider>
  );
}
