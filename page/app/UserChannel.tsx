// Mounted by the signed-in frame: holds the user channel open while the frame is shown and a
// user id exists. Job changes go to the job cache, worker changes to the worker list; once the
// channel joined (on sign-in, and again after a lost connection) both lists are fetched again.
// A job of the user's own that reaches its final status is announced by a system notice.
import { useQueryClient } from '@tanstack/react-query';
import { useAtomValue } from 'jotai';
import { useEffect, useRef } from 'react';
import { useNavigate } from 'react-router-dom';
import { subscribeUserChannel } from '../data/channels';
import { backend } from '../data/client';
import { userIdAtom } from '../data/session';
import { handleWorkerChange, refetchWorkers } from '../workers/cache';
import { handleJobChange, knownJob, refetchJobList } from '../jobs/cache';
import { justFinished, noticeFinishedJob } from '../jobs/finishNotice';
import type { Job } from '../data/rows';

export function UserChannel() {
  const userId = useAtomValue(userIdAtom);
  const queryClient = useQueryClient();
  // The router hands out a new navigate function on every move; the channel must not follow it.
  const navigateNow = useNavigate();
  const navigate = useRef(navigateNow);
  useEffect(() => {
    navigate.current = navigateNow;
  }, [navigateNow]);
  useEffect(() => {
    if (!userId) return;
    const openJob = (jobId: string) => void navigate.current(`/jobs/${jobId}`);
    return subscribeUserChannel(backend(), userId, {
      jobChange: (change) => {
        const next = change.eventType === 'DELETE' ? null : (change.new as unknown as Job);
        const previous = next ? knownJob(queryClient, next) : undefined;
        handleJobChange(queryClient, userId, change);
        if (next && next.owner_id === userId && justFinished(previous, next)) {
          void noticeFinishedJob(next, openJob);
        }
      },
      workerChange: (change) => handleWorkerChange(queryClient, change),
      joined: () => {
        refetchJobList(queryClient, userId);
        refetchWorkers(queryClient);
      },
    });
  }, [queryClient, userId]);
  return null;
}
