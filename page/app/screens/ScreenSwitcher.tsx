// Chooses between the boot screen, the sign-in screen and the signed-in frame, and keeps
// the session in step with the auth service for the page's whole life.
import { useQueryClient } from '@tanstack/react-query';
import { useAtomValue, useStore } from 'jotai';
import { lazy, Suspense, useEffect, useLayoutEffect } from 'react';
import { backend } from '../../data/client';
import { followSession, sessionAtom, sessionReadyAtom } from '../../data/session';
import { BootScreen } from './BootScreen';
import { DragStrip } from '../frame/DragStrip';
import { takeOverFirstScreen } from './signin/firstScreen';
import { SignInScreen } from './signin/SignInScreen';

const SignedInScreen = lazy(() => import('./SignedInScreen'));

export function ScreenSwitcher() {
  const store = useStore();
  const queryClient = useQueryClient();
  const ready = useAtomValue(sessionReadyAtom);
  const session = useAtomValue(sessionAtom);

  useEffect(() => followSession(backend(), store, queryClient), [store, queryClient]);
  // The document drew the sign-in screen because no session was stored, yet one was found: it
  // goes, uncovering the boot screen until the frame is drawn.
  useLayoutEffect(() => {
    if (ready && session) takeOverFirstScreen();
  }, [ready, session]);

  if (!ready) return <BootScreen />;
  if (!session)
    return (
      <>
        <DragStrip />
        <SignInScreen />
      </>
    );
  return (
    <Suspense fallback={<BootScreen />}>
      <SignedInScreen />
    </Suspense>
  );
}
