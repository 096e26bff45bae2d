// The UI kit's providers, following the scheme that theme application chose.
import { MantineProvider, type MantineColorSchemeManager } from '@mantine/core';
import { ModalsProvider } from '@mantine/modals';
import { Notifications } from '@mantine/notifications';
import { useAtomValue } from 'jotai';
import type { ReactNode } from 'react';
import { colorSchemeAtom } from '../kit/theme/applyTheme';
import { kitTheme } from '../kit/theme/kitTheme';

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
      forceColorScheme={scheme}
      defaultColorScheme={scheme}
      colorSchemeManager={noStorage}
    >
      {/* Bottom right: clear of the caption buttons and of every view's header actions. */}
      <Notifications position="bottom-right" zIndex={3000} />
      <ModalsProvider>{children}</ModalsProvider>
    </MantineProvider>
  );
}
