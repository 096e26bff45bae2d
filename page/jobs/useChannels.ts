// Hooks that hold the live channels open while their view is shown.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { backend } from '../backend/client';
import { subscribeJobChannel, subscribeUserChannel } from './channels';

/** The signed-in frame keeps the user channel while it is shown and a user id exists. */
export function useUserChannel(userId: string | null): void {
  const queryClient = useQueryClient();
  useEffect(() => {
    if (!userId) return;
    return subscribeUserChannel(backend(), queryClient, userId);
  }, [queryClient, userId]);
}

/** A job detail view keeps its job's channel while it shows that job. */
export function useJobChannel(jobId: string | null): void {
  const queryClient = useQueryClient();
  useEffect(() => {
    if (!jobId) return;
    return subscribeJobChannel(backend(), queryClient, jobId);
  }, [queryClient, jobId]);
}
