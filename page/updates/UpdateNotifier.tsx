// Mounted by the application for the page's whole life inside the shell.
import { useStore } from 'jotai';
import { useEffect } from 'react';
import { updateController } from './controller';
import { startUpdateNotifier } from './notifier';
import { updateStateAtom } from './state';
import { restartApp } from './appUpdates';
import { applyWebUpdate } from './webBundles';
import { showUpdateToast } from './UpdateToast';

/** Remembered for the page load: a reload forgets them. */
const shownKeys = new Set<string>();

export const reloadPage = () => window.location.reload();

export function UpdateNotifier() {
  const store = useStore();
  useEffect(
    () =>
      startUpdateNotifier({
        controller: updateController,
        read: () => store.get(updateStateAtom),
        subscribe: (listener) => store.sub(updateStateAtom, listener),
        raise: (toast) =>
          showUpdateToast(toast, {
            installApp: () => void updateController.installApp(),
            restart: restartApp,
            applyWeb: () => void applyWebUpdate(reloadPage),
          }),
        shownKeys,
      }),
    [store],
  );
  return null;
}
