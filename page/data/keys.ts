// Every query key and mutation key of the page, defined once. A query key is a list whose
// first element names the query; per-id keys add the id.

export const queryKeys = {
  jobs: (userId: string) => ['jobs', userId] as const,
  job: (jobId: string) => ['job', jobId] as const,
  jobArtifacts: (jobId: string) => ['job-artifacts', jobId] as const,
  jobEvents: (jobId: string) => ['job-events', jobId] as const,
  artifactBytes: (storagePath: string) => ['artifact-bytes', storagePath] as const,
  archiveEntries: (storagePath: string) => ['archive-entries', storagePath] as const,
  archiveEntryBytes: (storagePath: string, entryPath: string) =>
    ['archive-entry-bytes', storagePath, entryPath] as const,
  workers: () => ['workers'] as const,
  workerAccounts: () => ['worker-accounts'] as const,
  builtinAgents: () => ['builtin-agents'] as const,
  invitations: () => ['invitations'] as const,
  profile: (userId: string | null) => ['profile', userId] as const,
};

export const mutationKeys = {
  createJob: ['jobs', 'create'] as const,
  rerunJob: ['jobs', 'rerun'] as const,
  submitJob: ['jobs', 'submit'] as const,
  cancelJob: ['jobs', 'cancel'] as const,
  deleteDraft: ['jobs', 'delete-draft'] as const,
  downloadBundle: ['artifacts', 'download-bundle'] as const,
  downloadArtifact: ['artifacts', 'download'] as const,
  updateProfile: ['profile', 'update'] as const,
  createInvitation: ['invitations', 'create'] as const,
  revokeInvitation: ['invitations', 'revoke'] as const,
};
