// "Download all": every output of a job in one ZIP, through the bytes cache, into the save flow.
import { useMutation, useQueryClient, type QueryClient } from '@tanstack/react-query';
import { showErrorToast } from '../../kit/toasts';
import { t } from '../../i18n/i18n';
import {
  currentDownloadPreferences,
  ensureArtifactBytes,
  saveFile,
  showSavedToast,
} from '../../viewers';
import { mutationKeys } from '../../data/keys';
import type { Job, JobArtifact } from '../../data/rows';
import { buildOutputsZip, bundleTooLarge } from './outputsBundle';

export interface DownloadAllInput {
  job: Job;
  outputs: readonly JobArtifact[];
}

export async function downloadAllOutputs(
  queryClient: QueryClient,
  { job, outputs }: DownloadAllInput,
): Promise<string | null> {
  // Checked before anything is fetched.
  if (bundleTooLarge(outputs.map((output) => output.size_bytes))) {
    throw new Error(t('job.bundleTooLarge'));
  }
  const files = [];
  for (const output of outputs) {
    const bytes = await ensureArtifactBytes(queryClient, output.storage_path);
    files.push({ name: output.name, bytes, createdAt: output.created_at });
  }
  const zip = buildOutputsZip(files);
  const blob = new Blob([zip as Uint8Array<ArrayBuffer>], { type: 'application/zip' });
  const { folder, ask } = currentDownloadPreferences();
  return saveFile(blob, t('job.outputsBundle', { title: job.title }), folder, ask);
}

export function useDownloadAllOutputs() {
  const queryClient = useQueryClient();
  return useMutation({
    mutationKey: mutationKeys.downloadBundle,
    mutationFn: (input: DownloadAllInput) => downloadAllOutputs(queryClient, input),
    onSuccess: (saved) => {
      if (saved !== null) showSavedToast(saved);
    },
    onError: (error) => {
      showErrorToast(error);
    },
  });
}
