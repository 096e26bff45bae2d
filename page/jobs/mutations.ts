// Mutation hooks for jobs. Each updates the cache from the row the backend returns instead of
// refetching.
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { backend } from '../data/client';
import {
  cancelJob,
  createJob,
  deleteDraft,
  onMutationSuccess,
  rerunJob,
  submitJob,
  type CreateJobInput,
} from './api';
import { mutationKeys } from '../data/keys';
import type { Job } from '../data/rows';

export function useCreateJob() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.createJob,
    mutationFn: (input: CreateJobInput) => createJob(backend(), queryClient, input),
    onSuccess: (job) => onMutationSuccess.create(queryClient, job),
  });
}

export function useRerunJob() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.rerunJob,
    mutationFn: (job: Job) => rerunJob(backend(), job),
    onSuccess: (job) => onMutationSuccess.upsert(queryClient, job),
  });
}

export function useSubmitJob() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.submitJob,
    mutationFn: (jobId: string) => submitJob(backend(), jobId),
    onSuccess: (job) => onMutationSuccess.upsert(queryClient, job),
  });
}

export function useCancelJob() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.cancelJob,
    mutationFn: (jobId: string) => cancelJob(backend(), jobId),
    onSuccess: (job) => onMutationSuccess.upsert(queryClient, job),
  });
}

export function useDeleteDraft() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.deleteDraft,
    mutationFn: (job: Job) => deleteDraft(backend(), job),
    onSuccess: (job) => onMutationSuccess.remove(queryClient, job),
  });
}
