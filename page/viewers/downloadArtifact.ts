// Downloading one job file to disk. The bytes are fetched fresh (not from the viewers' cache)
// and handed to the save flow with the current download preferences.
import { useMutation } from '@tanstack/react-query';
import { showErrorToast } from '../kit/toasts';
import { mutationKeys } from '../data/keys';
import type { JobArtifact } from '../data/rows';
import { downloadStoredFile } from './artifactBytes';
import { currentDownloadPreferences } from './downloadPrefs';
import { saveFile } from './saveFile';
import { showSavedToast } from './savedToast';

export async function downloadArtifact(artifact: JobArtifact): Promise<string | null> {
  const blob = await downloadStoredFile(artifact.storage_path);
  const { folder, ask } = currentDownloadPreferences();
  return saveFile(blob, artifact.name, folder, ask);
}

/** One download operation per artifact list; the latest started one marks its row as busy. */
export function useDownloadArtifact() {
  return useMutation({
    mutationKey: mutationKeys.downloadArtifact,
    mutationFn: downloadArtifact,
    onSuccess: (saved) => {
      if (saved !== null) showSavedToast(saved);
    },
    onError: (error) => {
      showErrorToast(error);
    },
  });
}
