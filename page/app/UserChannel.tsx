// Mounted by the signed-in frame: holds the user channel open while the frame is shown and a
// user id exists. Job changes go to the job cache, worker changes to the worker list; once the
// channel joined (on sign-in, and again after a lost connection) both lists are fetched again.
import { useQueryClient } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { useEffect } from 'react';
import { subscribeUserChannel } from '../data/channels';
import { backend } from '../data/client';
import { userIdAtom } from '../data/session';
import { handleWorkerChange, refetchWorkers } from '../workers/cache';
import { handleJobChange, refetchJobList } from '../jobs/cache';

export function UserChannel() {
  const userId = useAtomValue(userIdAtom);
  const queryClient = useQueryClient();
  useEffect(() => {
    if (!userId) return;
    return subscribeUserChannel(backend(), userId, {
      jobChange: (change) => handleJobChange(queryClient, userId, change),
      workerChange: (change) => handleWorkerChange(queryClient, change),
      joined: () => {
        refetchJobList(queryClient, userId);
        refetchWorkers(queryClient);
      },
    });
  }, [queryClient, userId]);
  return null;
}
