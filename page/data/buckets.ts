// Storage buckets of the backend that the page reads and writes.

/** The bucket that holds every job file. */
export const JOB_ARTIFACTS_BUCKET = 'job-artifacts';
