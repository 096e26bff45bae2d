// A job detail view keeps its job's live channel while it shows that job: new events and files
// are merged into the job's cached lists, and once the channel joined (on opening, and again
// after a lost connection) the job is fetched again.
import { useQueryClient } from '@tanstack/react-query';
import { useEffect } from 'react';
import { subscribeJobChannel } from '../data/channels';
import { backend } from '../data/client';
import { appendArtifact, appendEvent, refetchJobDetail } from './cache';

export function useJobChannel(jobId: string | null): void {
  const queryClient = useQueryClient();
  useEffect(() => {
    if (!jobId) return;
    return subscribeJobChannel(backend(), jobId, {
      newEvent: (event) => appendEvent(queryClient, event),
      newArtifact: (artifact) => appendArtifact(queryClient, artifact),
      joined: () => refetchJobDetail(queryClient, jobId),
    });
  }, [queryClient, jobId]);
}
